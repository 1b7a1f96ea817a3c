/*
 * Writes files of known content into a temporary folder and checks what DownloadProof::refusal
 * says about them: no value when the download may stay, otherwise a text naming the check that
 * failed. The bytes come from the fixtures or from the small builders here, which damage one thing
 * at a time so that the expected reason is unambiguous. Sound pictures, the exact edge of the
 * pixel budget and movie names cover the accepting side.
 */
#include "download_proof.h"

#include "picture_fixtures.h"
#include "test_pictures.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using feeds::DownloadProof;

// The fixed seed gives the same junk on every run. Whole 32-bit words are filled, so 200 bytes
// take 50 words; with a size not divisible by 4 the last bytes would stay zero.
QByteArray seededJunk(qsizetype size, quint32 seed) {
  QByteArray junk(size, '\0');
  QRandomGenerator random(seed);
  random.fillRange(reinterpret_cast<quint32*>(junk.data()), size / 4);
  return junk;
}

// Only the header of a PNG: the IHDR of `size` and an end, no pixels.
QByteArray pngHeaderOnly(QSize size) {
  QByteArray ihdr;
  fixtures::putBig32(ihdr, uint32_t(size.width()));
  fixtures::putBig32(ihdr, uint32_t(size.height()));
  // Bit depth 8, colour type 6 (RGBA) and three zero bytes for compression, filter and interlace
  // complete the 13 bytes of the header.
  ihdr.append(char(8)).append(char(6)).append(3, '\0');
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + fixtures::pngChunk("IHDR", ihdr) + fixtures::pngChunk("IEND", {});
}

// A PNG whose header is sound and whose pixel stream is not zlib at all.
QByteArray pngWithBrokenPixels() {
  // 16 x 16 is far below the budget, so the refusal can only come from decoding the pixels.
  QByteArray ihdr;
  fixtures::putBig32(ihdr, 16);
  fixtures::putBig32(ihdr, 16);
  ihdr.append(char(8)).append(char(2)).append(3, '\0');
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + fixtures::pngChunk("IHDR", ihdr) +
         fixtures::pngChunk("IDAT", seededJunk(200, 5)) + fixtures::pngChunk("IEND", {});
}

class DownloadProofTest : public ::testing::Test {
 protected:
  // The QFile is destroyed on return, which flushes and closes it, so the returned path can be
  // read at once.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QTemporaryDir dir_;
};

// The two oversized PNGs contain no pixel data, yet the expected reason is the budget, not the
// decoding. So the size must be judged from the header first: 12000 x 12000 is 144 million pixels,
// which is never to be allocated on a header's word.
TEST_F(DownloadProofTest, WhatIsNoShowablePictureIsRefusedWithTheCheckThatFailed) {
  // Half of this file still holds the complete header, so its size is readable and only the
  // decoding fails.
  const QByteArray png = support::encodedPicture(support::noisePicture(QSize(16, 16), 3), "PNG");
  const struct {
    const char* name;
    QByteArray bytes;
    const char* reason;
  } cases[] = {
      {"text.bmp", "BM is how this letter starts, and it is only text.\n", "not a picture: no picture size in its header"},
      {"junk.jpg", QByteArray("\xFF\xD8\xFF", 3) + seededJunk(4096, 1), "not a picture: no picture size in its header"},
      {"claims.png", pngHeaderOnly(QSize(65535, 65535)), "not a picture: 65535 x 65535 is over the picture budget"},
      {"144mp.png", pngHeaderOnly(QSize(12000, 12000)), "not a picture: 12000 x 12000 is over the picture budget"},
      {"broken.png", pngWithBrokenPixels(), "not a picture: cannot be decoded"},
      {"half.png", png.left(png.size() / 2), "not a picture: cannot be decoded"},
      {"html.jpg", "<html><body>moved</body></html>", "not a picture: no picture size in its header"},
      {"empty.png", QByteArray(), "empty download"},
  };
  for (const auto& c : cases) {
    const auto refusal = DownloadProof::refusal(write(c.name, c.bytes), c.name);
    ASSERT_TRUE(refusal.has_value()) << c.name;
    EXPECT_EQ(*refusal, QString::fromLatin1(c.reason)) << c.name;
  }
  // A path that was never written has its own reason, distinct from that of an empty file.
  EXPECT_EQ(DownloadProof::refusal(dir_.filePath("missing.png"), "missing.png"), QStringLiteral("the download is missing"));
}

TEST_F(DownloadProofTest, SixtyMegabytesOfJunkBehindAJpegSignatureAreRefused) {
  const QString path = dir_.filePath("big.jpg");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xD8\xFF\xE0", 4);
    // One chunk of 1 MiB is written 60 times, so the test never holds the whole file in memory.
    // The enclosing block closes the file before it is examined.
    const QByteArray chunk = seededJunk(1 << 20, 9);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(file.write(chunk), chunk.size());
  }
  const auto refusal = DownloadProof::refusal(path, "big.jpg");
  ASSERT_TRUE(refusal.has_value());
  // Only the prefix is fixed; whether the header or the decoding gives the junk away is left open.
  EXPECT_TRUE(refusal->startsWith(QStringLiteral("not a picture: "))) << refusal->toStdString();
}

TEST_F(DownloadProofTest, SmallPicturesOfEveryKindAreKept) {
  const QImage photo = fixtures::photoLike(QSize(40, 30));
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"photo.jpg", support::encodedPicture(photo, "JPG")},
      {"photo.png", support::encodedPicture(photo, "PNG")},
      {"photo.bmp", support::encodedPicture(photo, "BMP")},
      {"photo.webp", support::encodedPicture(photo, "WEBP")},
      {"still.gif", fixtures::gifFile(QSize(4, 2), {0xFF0000, 0x00FF00}, {{0, 1, 0, 1, 1, 0, 1, 0}})},
      {"moving.gif", fixtures::gifFile(QSize(2, 1), {0xFF0000, 0x00FF00}, {{0, 1}, {1, 0}})},
      // The bytes decide the decoder: a PNG under a ".jpg" name is a picture.
      {"named-wrong.jpg", support::encodedPicture(photo, "PNG")},
      // Larger than the proving cover: the JPEG is decoded reduced.
      {"large.jpg", support::encodedPicture(fixtures::photoLike(QSize(1600, 1200)), "JPG")},
  };
  for (const auto& c : cases) {
    // An encoder that is not available would yield no bytes. Stopping here shows that as the
    // cause, where the next line would report a refused picture.
    ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
    EXPECT_EQ(DownloadProof::refusal(write(c.name, c.bytes), c.name), std::nullopt) << c.name;
  }
}

TEST_F(DownloadProofTest, TheBudgetPassedInDecidesAndMoviesAreNotProved) {
  const QString png = write("p.png", support::encodedPicture(support::solidPicture(QSize(16, 16), 0xFF0000FF), "PNG"));
  // 16 x 16 is 256 pixels: a budget of 255 refuses it and one of 256 accepts it, so the limit
  // itself is still allowed.
  EXPECT_EQ(DownloadProof::refusal(png, "p.png", slideshow::PictureBudget{255, slideshow::kMaxPictureBytes}),
            QStringLiteral("not a picture: 16 x 16 is over the picture budget"));
  EXPECT_EQ(DownloadProof::refusal(png, "p.png", slideshow::PictureBudget{256, slideshow::kMaxPictureBytes}),
            std::nullopt);
  // Flash and video have players of their own; their bytes are not pictures.
  for (const char* name : {"clip.SWF", "clip.avi", "clip.wmv"}) {
    // These bytes would fail as a picture, so acceptance has to come from the name, and "clip.SWF"
    // shows that the suffix counts in upper case too.
    EXPECT_EQ(DownloadProof::refusal(write(name, "FWS\x0A not a picture"), name), std::nullopt) << name;
  }
}

}  // namespace
