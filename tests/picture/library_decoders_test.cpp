#include "library_encoders.h"
#include "picture_decoder.h"

#include <QBuffer>
#include <QTransform>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace slideshow;
using fixtures::encodeWithTool;
using fixtures::quadrants;

namespace {

struct Case {
  const char* what;
  const char* tool;
  QStringList args;
  const char* suffix;
  PictureKind kind;
  QSize size;
  bool translucent = false;
  bool sixteenBits = false;
  int turnDegrees = 0;      // clockwise, as the picture must be shown
  bool mirrorLeftRight = false;  // after the turn
  QSize cover = {};         // empty: full size
};

const QStringList kHeif{"-q", "95"};
const QStringList kAvif{"-s", "10", "-y", "444", "--min", "0", "--max", "4"};
const QStringList kJxl{"-d", "0.5", "-e", "3"};

const Case kCases[] = {
    {"HEIC at an odd size", "heif-enc", kHeif, "heic", PictureKind::Heif, {37, 23}},
    {"HEIC with alpha", "heif-enc", kHeif, "heic", PictureKind::Heif, {40, 30}, true},
    {"HEIC at 10 bits", "heif-enc", kHeif + QStringList{"-b", "10"}, "heic", PictureKind::Heif, {33, 21}, false, true},
    {"HEIC reduced to its cover", "heif-enc", kHeif, "heic", PictureKind::Heif, {320, 200}, false, false, 0, false,
     {100, 62}},
    {"AVIF at an odd size", "avifenc", kAvif, "avif", PictureKind::Avif, {37, 23}},
    {"AVIF with alpha", "avifenc", kAvif, "avif", PictureKind::Avif, {40, 30}, true},
    {"AVIF at 10 bits", "avifenc", kAvif + QStringList{"-d", "10"}, "avif", PictureKind::Avif, {33, 21}, false, true},
    {"AVIF turned a quarter", "avifenc", kAvif + QStringList{"--irot", "1"}, "avif", PictureKind::Avif, {36, 20},
     false, false, 270},
    {"AVIF turned and mirrored", "avifenc", kAvif + QStringList{"--irot", "3", "--imir", "1"}, "avif",
     PictureKind::Avif, {36, 20}, false, false, 90, true},
    {"AVIF reduced to its cover, turned", "avifenc", kAvif + QStringList{"--irot", "1"}, "avif", PictureKind::Avif,
     {300, 200}, false, false, 270, false, {100, 150}},
    {"JPEG XL at an odd size", "cjxl", kJxl, "jxl", PictureKind::JpegXl, {37, 23}},
    {"JPEG XL with alpha", "cjxl", kJxl, "jxl", PictureKind::JpegXl, {40, 30}, true},
    {"JPEG XL at 16 bits", "cjxl", kJxl, "jxl", PictureKind::JpegXl, {33, 21}, false, true},
    {"JPEG XL reduced to its cover", "cjxl", kJxl, "jxl", PictureKind::JpegXl, {320, 200}, false, false, 0, false,
     {100, 62}},
    // Half-height chroma, converted a strip of rows at a time, the last strip odd.
    {"AVIF at 4:2:0 and an odd size reduced", "avifenc", kAvif + QStringList{"-y", "420"}, "avif", PictureKind::Avif,
     {301, 203}, false, false, 0, false, {100, 67}},
    // Rows of three bytes a pixel that need padding to four.
    {"JPEG XL at an odd size reduced", "cjxl", kJxl, "jxl", PictureKind::JpegXl, {321, 203}, false, false, 0, false,
     {101, 63}},
};

// The picture as it must look once decoded: turned clockwise, then mirrored.
QImage expectedPicture(const Case& c) {
  QImage image = quadrants(c.size, c.translucent).convertToFormat(QImage::Format_ARGB32);
  if (c.turnDegrees) image = image.transformed(QTransform().rotate(c.turnDegrees));
  if (c.mirrorLeftRight) image = image.mirrored(true, false);
  return image;
}

void expectNear(QRgb actual, QRgb expected, int tolerance, const std::string& where) {
  EXPECT_NEAR(qAlpha(actual), qAlpha(expected), tolerance) << where;
  if (qAlpha(expected) == 0) return;
  EXPECT_NEAR(qRed(actual), qRed(expected), tolerance) << where;
  EXPECT_NEAR(qGreen(actual), qGreen(expected), tolerance) << where;
  EXPECT_NEAR(qBlue(actual), qBlue(expected), tolerance) << where;
}

QByteArray encodeCase(const Case& c) {
  return encodeWithTool(c.tool, quadrants(c.size, c.translucent), c.args, c.suffix, c.sixteenBits);
}

}  // namespace

TEST(LibraryDecoders, EachFormatDecodesUprightAtItsSizeWithItsAlpha) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const QByteArray bytes = encodeCase(c);
    ASSERT_FALSE(bytes.isEmpty()) << c.tool << " made nothing";
    EXPECT_EQ(pictureKindForBytes(bytes), c.kind);
    const QImage expected = expectedPicture(c);
    EXPECT_EQ(peekPictureSize(bytes, ".bin"), expected.size());
    const auto decoded = decodePicture(bytes, ".bin", c.cover, 0);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->fullSize, expected.size());
    EXPECT_EQ(decoded->hasAlpha, c.translucent);
    EXPECT_EQ(decoded->image.format(), c.translucent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QSize shown = c.cover.isEmpty() ? expected.size() : c.cover;
    ASSERT_EQ(decoded->image.size(), shown);
    // The middle of each quadrant, away from the blur of its edges.
    for (const QPointF at : {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
      const QPoint source(int(at.x() * expected.width()), int(at.y() * expected.height()));
      const QPoint target(int(at.x() * shown.width()), int(at.y() * shown.height()));
      expectNear(decoded->image.pixel(target), expected.pixel(source), 24,
                 "at " + std::to_string(target.x()) + "," + std::to_string(target.y()));
    }
  }
}

// The container reader behind HEIC applies the same turns to an AVIF file,
// which is how its handling of them is tried (heif-enc writes none).
TEST(LibraryDecoders, HeifReaderTurnsAsTheFileSays) {
  const Case& turned = kCases[8];
  const QByteArray avif = encodeCase(turned);
  ASSERT_FALSE(avif.isEmpty());
  QByteArray asHeif = avif;
  // The same boxes under a HEIF brand list only: the bytes choose the reader.
  const qsizetype at = asHeif.indexOf("avif");
  ASSERT_GT(at, 0);
  for (qsizetype i = at; (i = asHeif.indexOf("avif", i)) >= 0 && i < 64; i += 4) asHeif.replace(i, 4, "mif1");
  ASSERT_EQ(pictureKindForBytes(asHeif), PictureKind::Heif);
  const auto viaHeif = decodePicture(asHeif, ".heic", {}, 0);
  const auto viaAvif = decodePicture(avif, ".avif", {}, 0);
  ASSERT_TRUE(viaHeif && viaAvif);
  EXPECT_EQ(viaHeif->image.size(), expectedPicture(turned).size());
  const QImage expected = expectedPicture(turned);
  for (const QPoint p : {QPoint(5, 5), QPoint(15, 5), QPoint(5, 30), QPoint(15, 30)}) {
    expectNear(viaHeif->image.pixel(p), expected.pixel(p), 24, "heif");
    expectNear(viaAvif->image.pixel(p), expected.pixel(p), 24, "avif");
  }
}

namespace {

// The stored picture turned clockwise, then mirrored left to right.
QImage turned(const QImage& stored, int turnDegrees, bool mirrorLeftRight) {
  QImage image = stored.convertToFormat(QImage::Format_ARGB32);
  if (turnDegrees) image = image.transformed(QTransform().rotate(turnDegrees));
  return mirrorLeftRight ? image.mirrored(true, false) : image;
}

// The middle of each quadrant of `decoded` against the same place in `expected`.
void expectQuadrants(const QImage& decoded, const QImage& expected) {
  ASSERT_EQ(decoded.size(), expected.size());
  for (const QPointF at : {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
    const QPoint p(int(at.x() * expected.width()), int(at.y() * expected.height()));
    expectNear(decoded.pixel(p), expected.pixel(p), 24, "at " + std::to_string(p.x()) + "," + std::to_string(p.y()));
  }
}

}  // namespace

// Every rotation with each mirror through the HEIF reader. heif-enc writes no
// turns, so avifenc writes them and the brands are made HEIF's: the same
// boxes, read by the HEIF path because the bytes choose it.
TEST(LibraryDecoders, HeifReaderAppliesEveryRotationAndMirror) {
  const QImage stored = quadrants({36, 20});
  for (int angle = 0; angle < 4; ++angle) {
    for (const int mirror : {-1, 0, 1}) {  // none, top to bottom, left to right
      SCOPED_TRACE("irot " + std::to_string(angle) + " imir " + std::to_string(mirror));
      QStringList args = kAvif + QStringList{"--irot", QString::number(angle)};
      if (mirror >= 0) args += QStringList{"--imir", QString::number(mirror)};
      QByteArray bytes = encodeWithTool("avifenc", stored, args, "avif");
      ASSERT_FALSE(bytes.isEmpty());
      for (qsizetype i = 0; (i = bytes.indexOf("avif", i)) >= 0 && i < 64; i += 4) bytes.replace(i, 4, "mif1");
      ASSERT_EQ(pictureKindForBytes(bytes), PictureKind::Heif);
      // irot turns anti-clockwise; a top-to-bottom mirror is a half turn more
      // and a left-to-right one.
      const int clockwise = (360 - 90 * angle + (mirror == 0 ? 180 : 0)) % 360;
      const QImage expected = turned(stored, clockwise, mirror >= 0);
      EXPECT_EQ(peekPictureSize(bytes, ".heic"), expected.size());
      const auto decoded = decodePicture(bytes, ".heic", {}, 0);
      ASSERT_TRUE(decoded);
      EXPECT_EQ(decoded->fullSize, expected.size());
      expectQuadrants(decoded->image, expected);
    }
  }
}

namespace {

// A JPEG of `image` carrying an Exif orientation tag.
QByteArray jpegWithOrientation(const QImage& image, int orientation) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 95);
  // A little-endian TIFF block with one entry: 0x0112, SHORT, 1, the value.
  QByteArray exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
  exif += char(orientation);
  exif += QByteArray(7, '\0');
  const int length = int(exif.size()) + 2;
  return jpeg.left(2) + "\xFF\xE1" + char(length >> 8) + char(length & 0xFF) + exif + jpeg.mid(2);
}

}  // namespace

// cjxl has no orientation option of its own but keeps a JPEG's Exif
// orientation in the JPEG XL header, which is how each one is written here.
TEST(LibraryDecoders, JpegXlIsShownInItsOrientation) {
  const QImage stored = quadrants({36, 20});
  const struct {
    int orientation;
    int turnDegrees;  // clockwise
    bool mirrorLeftRight;  // after the turn
  } cases[] = {{1, 0, false},  {2, 0, true},  {3, 180, false}, {4, 180, true},
               {5, 90, true},  {6, 90, false}, {7, 270, true},  {8, 270, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation));
    const QByteArray bytes = fixtures::encodeFileWithTool("cjxl", jpegWithOrientation(stored, c.orientation), "jpg",
                                                          {"--lossless_jpeg=1"}, "jxl");
    ASSERT_FALSE(bytes.isEmpty());
    ASSERT_EQ(pictureKindForBytes(bytes), PictureKind::JpegXl);
    const QImage expected = turned(stored, c.turnDegrees, c.mirrorLeftRight);
    EXPECT_EQ(peekPictureSize(bytes, ".jxl"), expected.size());
    const auto decoded = decodePicture(bytes, ".jxl", {}, 0);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->fullSize, expected.size());
    expectQuadrants(decoded->image, expected);
    // Reduced to a cover, the turn still holds.
    const QSize cover = expected.size() / 2;
    const auto reduced = decodePicture(bytes, ".jxl", cover, 0);
    ASSERT_TRUE(reduced);
    expectQuadrants(reduced->image, turned(stored, c.turnDegrees, c.mirrorLeftRight).scaled(cover));
  }
}

TEST(LibraryDecoders, SizeIsHeldToTheBudgetBeforeDecoding) {
  for (const int index : {0, 4, 10}) {
    const Case& c = kCases[index];
    SCOPED_TRACE(c.what);
    const QByteArray bytes = encodeCase(c);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(decodePicture(bytes, ".bin", {}, 0, PictureBudget{100, kMaxPictureBytes}));
    QString reason;
    EXPECT_FALSE(decodePicture(bytes, ".bin", {}, 0, PictureBudget{kMaxPicturePixels, 1000}, &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("37 x 23"))) << reason.toStdString();
  }
}

TEST(LibraryDecoders, DamagedFilesAreRefusedNotShown) {
  for (const int index : {0, 4, 10}) {
    const Case& c = kCases[index];
    SCOPED_TRACE(c.what);
    const QByteArray bytes = encodeCase(c);
    ASSERT_FALSE(bytes.isEmpty());
    for (const qsizetype keep : {qsizetype(12), qsizetype(40), bytes.size() / 2, bytes.size() - 8}) {
      SCOPED_TRACE(keep);
      EXPECT_FALSE(decodePicture(bytes.left(keep), ".bin", {}, 0));
    }
    // Bytes changed in the middle may still decode, to something: never a crash.
    QByteArray scrambled = bytes;
    for (qsizetype i = scrambled.size() / 3; i < scrambled.size(); i += 7) scrambled[i] = char(scrambled[i] ^ 0x5A);
    (void)decodePicture(scrambled, ".bin", {}, 0);
  }
}

TEST(LibraryDecoders, LeadingBytesChooseTheFormat) {
  const auto ftyp = [](const char* major, const QByteArray& compatible) {
    QByteArray box = QByteArray(1, '\0') + QByteArray(2, '\0') + char(16 + compatible.size()) + "ftyp" + major;
    return box + QByteArray(4, '\0') + compatible + QByteArray(16, '\0');
  };
  const struct {
    const char* what;
    QByteArray bytes;
    std::optional<PictureKind> kind;
  } cases[] = {
      {"heic brand", ftyp("heic", "mif1heic"), PictureKind::Heif},
      {"mif1 with an avif brand", ftyp("mif1", "mif1avifmiaf"), PictureKind::Avif},
      {"avis sequence", ftyp("avis", "avismsf1"), PictureKind::Avif},
      {"an MP4 video", ftyp("isom", "isomavc1mp41"), std::nullopt},
      {"a cut-off box", QByteArray("\0\0\0\x18" "ftyphe", 10), std::nullopt},
      {"JPEG XL codestream", QByteArray("\xFF\x0A\xFA\x7F", 4), PictureKind::JpegXl},
      {"JPEG XL container", QByteArray("\0\0\0\x0CJXL \r\n\x87\n\0\0", 14), PictureKind::JpegXl},
      {"JPEG still a JPEG", QByteArray("\xFF\xD8\xFF\xE0", 4), PictureKind::Jpeg},
  };
  for (const auto& c : cases) EXPECT_EQ(pictureKindForBytes(c.bytes), c.kind) << c.what;
}
