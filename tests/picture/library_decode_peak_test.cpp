#include "library_encoders.h"
#include "picture_decoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace slideshow;

namespace {

constexpr QSize kPhone(4032, 3024);
// The decoded full-size picture, 32 bits a pixel.
constexpr qint64 kFullBytes = qint64(4032) * 3024 * 4;

// Gradients with grain, so that the encoders spend bits as on a photo.
QImage photoLike(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  uint32_t seed = 7;
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = int((seed >> 24) & 31) - 16;
      const double fx = double(x) / size.width(), fy = double(y) / size.height();
      line[x] = qRgb(qBound(0, int(128 + 100 * std::sin(fx * 7 + fy * 3)) + grain, 255),
                     qBound(0, int(128 + 90 * std::cos(fx * 4 - fy * 5)) + grain, 255),
                     qBound(0, int(128 + 80 * std::sin(fx * fy * 11 + 1)) + grain, 255));
    }
  }
  return image;
}

// A kB figure of this process's /proc status ("VmRSS", "VmHWM").
qint64 statusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toLongLong();
  }
  return -1;
}

bool peakCanBeReset() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The child's side: the photo in the file SAVERKIT_PEAK_PICTURE decoded as a
// slide on a 1920 x 1080 screen decodes it (to the 1440 x 1080 it fills),
// with the peak started over just before; prints "grew BYTES".
TEST(LibraryDecodePeak, ChildDecode) {
  const QString path = qEnvironmentVariable("SAVERKIT_PEAK_PICTURE");
  if (path.isEmpty()) GTEST_SKIP() << "run by APhonePhotoDecodesWithinTwiceItsFullSize";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const qint64 before = statusKb("VmRSS:");
  ASSERT_TRUE(peakCanBeReset());
  const auto picture = decodePicture(bytes, ".bin", {1440, 1080}, 0);
  const qint64 peak = statusKb("VmHWM:");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->image.size(), QSize(1440, 1080));
  std::printf("grew %lld\n", static_cast<long long>((peak - before) * 1024));
}

// The figure a fresh process of this program gives for the photo; -1 when
// it fails. A sanitizer build keeps no quarantine of freed memory there, so
// that what is counted is what the decode holds at once.
qint64 peakInChild(const QByteArray& bytes, const QString& dir) {
  const QString path = dir + QStringLiteral("/photo");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return -1;
  file.close();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("SAVERKIT_PEAK_PICTURE"), path);
  const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
  environment.insert(QStringLiteral("ASAN_OPTIONS"),
                     asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("quarantine_size_mb=0:detect_leaks=0"));
  QProcess child;
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LibraryDecodePeak.ChildDecode")});
  if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return -1;
  for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
    if (line.startsWith("grew ")) return line.mid(5).trimmed().toLongLong();
  return -1;
}

}  // namespace

// A phone photo shown on a 1080p screen holds no more than twice its decoded
// full size while it is decoded.
TEST(LibraryDecodePeak, APhonePhotoDecodesWithinTwiceItsFullSize) {
  if (!qEnvironmentVariableIsEmpty("SAVERKIT_PEAK_PICTURE")) GTEST_SKIP() << "the child decodes only";
  if (!peakCanBeReset()) GTEST_SKIP() << "the peak cannot be reset here";
  const QImage photo = photoLike(kPhone);
  const struct {
    const char* what;
    const char* tool;
    QStringList args;
    const char* suffix;
    double limit;  // times the full picture
  } cases[] = {
      {"HEIC", "heif-enc", {"-q", "80"}, "heic", 2.0},
      {"AVIF", "avifenc", {"-s", "10", "-j", "4", "--min", "10", "--max", "30"}, "avif", 2.0},
      {"JPEG XL", "cjxl", {"-d", "1", "-e", "3"}, "jxl", 2.0},
  };
#ifdef __SANITIZE_ADDRESS__
  // The sanitizer's allocator rounds and pads what it hands out.
  constexpr double kAllocatorSlack = 1.25;
#else
  constexpr double kAllocatorSlack = 1.0;
#endif
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray bytes = fixtures::encodeWithTool(c.tool, photo, c.args, c.suffix);
    ASSERT_FALSE(bytes.isEmpty()) << c.tool << " made nothing";
    const qint64 grew = peakInChild(bytes, dir.path());
    ASSERT_GE(grew, 0) << "the child failed";
    const double limit = c.limit * kAllocatorSlack;
    std::printf("%s %d x %d: the decode's peak grew by %.1f MB, %.2f x the full picture (%.1f MB; limit %.2f x)\n",
                c.what, kPhone.width(), kPhone.height(), grew / 1e6, double(grew) / kFullBytes, kFullBytes / 1e6, limit);
    EXPECT_LE(double(grew), limit * kFullBytes);
  }
}
