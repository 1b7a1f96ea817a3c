/*
 * Checks copying and inflating blocks out of a source file, to another file or to an open stream.
 * Each test writes a source with known bytes at a known offset, extracts with declared sizes that
 * are right or deliberately wrong, and compares the output. A failed extraction must leave no
 * target file and must not alter the stream.
 */
#include "extraction.h"
#include "package_fixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include <zlib.h>

using namespace package;

namespace {

QByteArray zlibCompress(const QByteArray& raw) {
  // compressBound() gives the largest size the output can need. compress2() then replaces size
  // with the length really written, and the array is cut to that.
  uLongf size = compressBound(raw.size());
  QByteArray out(static_cast<qsizetype>(size), '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()), raw.size(), 9);
  out.truncate(static_cast<qsizetype>(size));
  return out;
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  // The marker lets a test tell a file that cannot be opened from an empty one.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray pattern(qsizetype size) {
  QByteArray bytes(size, '\0');
  // The first term repeats every 256 bytes; the shifted one changes every 2048 bytes, so
  // neighbouring stretches differ.
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31) ^ (i >> 11));
  return bytes;
}

}  // namespace

TEST(Extraction, StoredBlocksAcrossCopyPieces) {
  PackageFixture fixture;
  // Three full pieces and a remainder of 123 bytes, 1572987 in all, so the loop has to handle a
  // short last piece.
  const QByteArray payload = pattern(3 * kCopyBlockSize + 123);  // several 512 KiB pieces
  const QString source = fixture.writeFile("src.bin", QByteArray("head") + payload + QByteArray("tail"));
  const QString target = fixture.path("out.bin");
  // Offset 4 skips "head", and the size must stop the copy before "tail".
  ASSERT_TRUE(ExtractToFile(source, target, false, payload.size(), 0, 4));
  EXPECT_EQ(readAll(target), payload);
}

TEST(Extraction, CompressedBlocks) {
  PackageFixture fixture;
  const QByteArray raw = pattern(2 * kCopyBlockSize + 77);
  const QByteArray packed = zlibCompress(raw);
  const QString source = fixture.writeFile("src.bin", QByteArray("xx") + packed);
  const QString target = fixture.path("out.bin");

  struct Case {
    const char* what;
    qint64 size;
    qint64 packed;
    bool ok;
  };
  // The exact case comes first on purpose: it leaves a target file behind, so the failing case
  // after it also shows that earlier output is removed. The last row declares 1 TiB, which must be
  // refused.
  const Case cases[] = {
      {"exact", raw.size(), packed.size(), true},
      {"declared larger than the stream", raw.size() + 10, packed.size(), false},
      {"packed size cut short", raw.size(), packed.size() / 2, false},
      {"packed size past the file", raw.size(), packed.size() + 1000, false},
      {"implausible inflated size", qint64(1) << 40, packed.size(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractToFile(source, target, true, c.size, c.packed, 2), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(readAll(target), raw) << c.what;
    } else {
      EXPECT_FALSE(QFile::exists(target)) << c.what;
    }
  }
  // A declared size below the stream's: exactly that many bytes, never more.
  ASSERT_TRUE(ExtractToFile(source, target, true, 1000, packed.size(), 2));
  EXPECT_EQ(readAll(target), raw.left(1000));
}

TEST(Extraction, CorruptStreamIsAnError) {
  PackageFixture fixture;
  QByteArray packed = zlibCompress(pattern(100000));
  // Starting at byte 10 leaves the two-byte zlib header intact, so the failure comes from the data
  // behind it. XOR with a non-zero value changes every byte it touches.
  for (qsizetype i = 10; i < packed.size(); i += 7) packed[i] = static_cast<char>(packed[i] ^ 0x5A);
  const QString source = fixture.writeFile("src.bin", packed);
  EXPECT_FALSE(ExtractToFile(source, fixture.path("out.bin"), true, 100000, packed.size(), 0));
  EXPECT_FALSE(inflateExactly(packed, 100000));
  EXPECT_FALSE(inflateExactly(QByteArray("not zlib at all"), 10));
}

TEST(Extraction, ZeroSizeBlockIsEmptyAndWholeFileCopyIsSeparate) {
  PackageFixture fixture;
  const QString source = fixture.writeFile("src.bin", "the whole file");
  const QString target = fixture.path("out.bin");
  // A size of zero succeeds and creates an empty file; it does not mean the whole source.
  // CopyWholeFile() then replaces that file.
  ASSERT_TRUE(ExtractToFile(source, target, false, 0, 0, 0));
  EXPECT_EQ(readAll(target), QByteArray());
  ASSERT_TRUE(CopyWholeFile(source, target));
  EXPECT_EQ(readAll(target), QByteArray("the whole file"));
}

TEST(Extraction, StreamAppendsAndPointsAtTheNewBytes) {
  PackageFixture fixture;
  const QByteArray raw = "appended bytes, compressed";
  const QString source = fixture.writeFile("src.bin", zlibCompress(raw));
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  stream.write("existing");
  ASSERT_TRUE(ExtractToStream(stream, source, true, raw.size(), QFile(source).size(), 0));
  // The stream stands at 8, the length of "existing", rather than at its end, so the caller can
  // read the new bytes without seeking.
  EXPECT_EQ(stream.pos(), 8);
  EXPECT_EQ(stream.readAll(), raw);
  EXPECT_EQ(stream.buffer(), QByteArray("existing") + raw);

  QBuffer untouched;
  untouched.open(QIODevice::ReadWrite);
  untouched.write("keep");
  // Declaring five bytes more than the stream inflates to makes it fail, and no partial output may
  // be appended.
  EXPECT_FALSE(ExtractToStream(untouched, source, true, raw.size() + 5, QFile(source).size(), 0));
  EXPECT_EQ(untouched.buffer(), QByteArray("keep"));
}
