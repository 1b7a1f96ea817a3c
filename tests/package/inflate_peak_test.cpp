// A large compressed block inflates into one buffer of its declared size:
// the peak memory of reading it stays near the block, not twice it. Peaks
// are measured in a child run of this test program, one read per process,
// because the high-water mark belongs to the whole process.
#include "extraction.h"
#include "saver_package.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace package;

namespace {

constexpr char kChildVariable[] = "SAVERKIT_INFLATE_PEAK_CHILD";
constexpr qint64 kBigBlock = qint64(256) << 20;
constexpr qint64 kStandIn = 16;  // bytes standing in for the runtime before the package

// A "VmHWM" or "VmRSS" figure of this process, in bytes.
qint64 statusBytes(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ')[0].toLongLong() * 1024;
  }
  return -1;
}

// Writes the stand-in runtime, one zlib stream of `size` zero bytes and a
// trailer's room. Compressed piece by piece, so
// the test never holds the block itself. Returns the packed size.
qint64 writeZeroBlock(const QString& path, qint64 size) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return -1;
  out.write(QByteArray(kStandIn, 'R'));
  z_stream stream{};
  deflateInit(&stream, 9);
  const QByteArray zeros(1 << 20, '\0');
  QByteArray packed(1 << 20, '\0');
  qint64 left = size;
  qint64 packedSize = 0;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    const qint64 piece = std::min<qint64>(left, zeros.size());
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    stream.avail_in = static_cast<uInt>(piece);
    left -= piece;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(packed.data());
      stream.avail_out = static_cast<uInt>(packed.size());
      result = deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      const qint64 produced = packed.size() - stream.avail_out;
      out.write(packed.constData(), produced);
      packedSize += produced;
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  out.write(QByteArray(kTrailerSize, '\0'));
  return packedSize;
}

SaverPackage packageOf(const QString& path) {
  SaverPackage package;
  package.filePath = path;
  package.header.FileSizeSlot = static_cast<int32_t>(QFile(path).size());
  package.header.PackageSize = package.header.FileSizeSlot - static_cast<int32_t>(kStandIn);
  return package;
}

struct PeakRun {
  bool ok = false;
  qint64 growth = -1;  // high-water mark after the read minus the resident size before it
};

// Runs the child below in a process of its own for one way of reading.
PeakRun measureInChild(const QString& how, const QString& path, qint64 size, qint64 packedSize) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QLatin1String(kChildVariable),
                     QStringLiteral("%1;%2;%3;%4").arg(how, path).arg(size).arg(packedSize));
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=InflatePeak.Child")});
  if (!child.waitForFinished(120000)) {
    child.kill();
    child.waitForFinished();
    return {};
  }
  PeakRun run;
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    if (line.startsWith("peak-growth ")) run.growth = line.mid(12).trimmed().toLongLong();
    if (line.startsWith("read ok")) run.ok = true;
  }
  return run;
}

// One package file for the suite: compressing the block takes a while.
class InflatePeakTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    path_ = dir_->filePath(QStringLiteral("big.scr"));
    packed_ = writeZeroBlock(path_, kBigBlock);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(dir_->isValid());
    ASSERT_GT(packed_, 0);
    ASSERT_LT(packed_, kBigBlock / 100) << "zeros compress well";
  }
  static inline QTemporaryDir* dir_ = nullptr;
  static inline QString path_;
  static inline qint64 packed_ = 0;
};

}  // namespace

// The child's side: reads the block the parent named, the way it named, and
// prints the growth of its peak memory. Does nothing in a normal run.
TEST(InflatePeak, Child) {
  const QStringList args = qEnvironmentVariable(kChildVariable).split(QLatin1Char(';'));
  if (args.size() != 4) GTEST_SKIP() << "run by InflatePeakTest only";
  const QString how = args[0];
  const QString path = args[1];
  const qint64 size = args[2].toLongLong();
  const qint64 packedSize = args[3].toLongLong();
  const qint64 before = statusBytes("VmRSS:");
  bool ok = false;
  if (how == QLatin1String("block")) {
    const std::optional<QByteArray> bytes = readBlock(packageOf(path), {kStandIn, size, packedSize});
    ok = bytes && bytes->size() == size && bytes->at(size / 2) == '\0' && bytes->back() == '\0';
  } else {
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    stream.write("head");
    ok = ExtractToStream(stream, path, true, size, packedSize, kStandIn) && stream.pos() == 4 &&
         stream.buffer().size() == size + 4 && stream.buffer().back() == '\0';
  }
  const qint64 peak = statusBytes("VmHWM:");
  std::printf("%s\npeak-growth %lld\n", ok ? "read ok" : "read failed", static_cast<long long>(peak - before));
  std::fflush(stdout);
}

// Before, the block grew by appending (and the stream took a second copy):
// about twice the block at the peak. Now it is one buffer of the declared size.
TEST_F(InflatePeakTest, ABlockAndAStreamPeakNearTheirSize) {
  for (const QString& how : {QStringLiteral("block"), QStringLiteral("stream")}) {
    SCOPED_TRACE(how.toStdString());
    const PeakRun run = measureInChild(how, path_, kBigBlock, packed_);
    ASSERT_TRUE(run.ok) << "the child could not read the block";
    ASSERT_GT(run.growth, 0);
    const double ratio = double(run.growth) / double(kBigBlock);
    std::printf("%s: peak %.2f x the block\n", qPrintable(how), ratio);
    EXPECT_GT(ratio, 0.9) << "the block itself must be resident";
    EXPECT_LT(ratio, 1.25);
  }
}

// Declared larger than the stream: refused, in memory as in a stream, and
// the stream keeps what it had. Declared smaller: exactly that many bytes.
TEST_F(InflatePeakTest, AShortStreamIsRefusedAndALongOneStopsAtItsSize) {
  const SaverPackage package = packageOf(path_);
  EXPECT_FALSE(readBlock(package, {kStandIn, kBigBlock + 1, packed_}));
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  stream.write("keep");
  EXPECT_FALSE(ExtractToStream(stream, path_, true, kBigBlock + 1, packed_, kStandIn));
  EXPECT_EQ(stream.buffer(), QByteArray("keep"));
  EXPECT_EQ(stream.pos(), 4);

  const std::optional<QByteArray> cut = readBlock(package, {kStandIn, 1000, packed_});
  ASSERT_TRUE(cut);
  EXPECT_EQ(*cut, QByteArray(1000, '\0'));
  ASSERT_TRUE(ExtractToStream(stream, path_, true, 1000, packed_, kStandIn));
  EXPECT_EQ(stream.buffer(), QByteArray("keep") + QByteArray(1000, '\0'));
  EXPECT_EQ(stream.pos(), 4);
}
