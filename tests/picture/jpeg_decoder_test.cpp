#include "exif_orientation.h"
#include "jpeg_decoder.h"
#include "picture_decoder.h"
#include "picture_fixtures.h"

#include <QBuffer>
#include <QImageReader>

#include <turbojpeg.h>

#include <gtest/gtest.h>

using namespace slideshow;
using fixtures::afterSoi;
using fixtures::encode;
using fixtures::exifSegment;
using fixtures::meanAbsDifference;

namespace {

// An empty cover, the default, asks for the full size. Otherwise the result is the smallest DCT
// scale that still covers it, not a picture of exactly the cover's size.
std::optional<DecodedPicture> decodeJpegBytes(const QByteArray& bytes, QSize cover = {}) {
  return decodePicture(bytes, ".jpg", cover, 0);
}

// A stored picture with a distinct colour in each corner block, on grey.
enum Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };
// Indexed by Corner, so the order must match the enumeration. Each two differ by 255 in at least
// one channel and cannot be confused after lossy coding.
constexpr QRgb kCornerColors[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};

// The corners are 16 pixels wide, so a picture needs at least 32 × 32 to show all four apart. At
// 32 × 16 the lower two paint over the upper two, which suits only tests that look at nothing but
// the size.
QImage cornerPicture(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(qRgb(128, 128, 128));
  QPainter painter(&image);
  const int b = 16;  // whole 8×8 blocks keep the colours clean through JPEG
  painter.fillRect(0, 0, b, b, QColor(kCornerColors[kTopLeft]));
  painter.fillRect(size.width() - b, 0, b, b, QColor(kCornerColors[kTopRight]));
  painter.fillRect(0, size.height() - b, b, b, QColor(kCornerColors[kBottomLeft]));
  painter.fillRect(size.width() - b, size.height() - b, b, b, QColor(kCornerColors[kBottomRight]));
  return image;
}

// Allows for JPEG losses. The grey ground is at least 127 away from every corner colour in some
// channel, so a limit of 40 still tells corner from ground.
bool near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
         std::abs(qBlue(a) - qBlue(b)) < 40;
}

}  // namespace

TEST(JpegDecoder, ChoosesTheSmallestCoveringDctScale) {
  const struct {
    QSize upright, cover;
    int eighths;
  } cases[] = {
      {{6000, 4000}, {1920, 1080}, 3},  // 2250×1500 covers; 1500×1000 does not
      {{6000, 4000}, {1620, 1080}, 3},  // the mode-0 rectangle on a 1080p screen
      {{6000, 4000}, {3240, 2160}, 5},  // the same on a 4K screen: 3750×2500
      {{6000, 4000}, {3840, 2160}, 6},  // a 4K screen: 4500×3000
      {{6000, 4000}, {700, 400}, 1},    // 750×500
      {{6000, 4000}, {800, 600}, 2},    // 1/8 is 750 wide, too narrow
      {{6000, 4000}, {3000, 2000}, 4},  // exactly covered
      {{6000, 4000}, {5251, 2000}, 8},  // 7/8 is 5250 wide
      {{6001, 4001}, {751, 501}, 1},    // scaled sizes round up
      {{6000, 4000}, {}, 8},            // no cover: full size
      {{640, 480}, {1920, 1080}, 8},    // a small picture is never scaled down
      {{4000, 6000}, {1080, 1620}, 3},  // portrait
      {{4000, 6000}, {1620, 1080}, 4},  // a wide cover on a tall picture: the width decides
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jpegScaleEighths(c.upright, c.cover), c.eighths)
        << c.upright.width() << "x" << c.upright.height() << " cover " << c.cover.width() << "x"
        << c.cover.height();
  }
}

TEST(JpegDecoder, DecodesAtTheChosenScaleAndReportsTheFullSize) {
  const QByteArray jpeg = encode(fixtures::photoLike({640, 480}), "jpeg", 90);
  const QByteArray turned = afterSoi(jpeg, exifSegment(6, false));  // shown as 480 × 640
  const struct {
    const char* what;
    const QByteArray& bytes;
    QSize cover, decoded, full;
  } cases[] = {
      {"1/8 covers", jpeg, {80, 60}, {80, 60}, {640, 480}},
      {"one pixel wider needs 2/8", jpeg, {81, 60}, {160, 120}, {640, 480}},
      {"4/8", jpeg, {300, 200}, {320, 240}, {640, 480}},
      {"3/8", jpeg, {240, 180}, {240, 180}, {640, 480}},
      {"6/8", jpeg, {420, 300}, {480, 360}, {640, 480}},
      {"larger than the picture", jpeg, {1920, 1080}, {640, 480}, {640, 480}},
      {"no cover", jpeg, {}, {640, 480}, {640, 480}},
      // A quarter turn: the scale is chosen against the upright size, so a
      // 60 × 80 cover is met by 1/8 (80 × 60 stored, 60 × 80 upright).
      {"turned, 1/8", turned, {60, 80}, {60, 80}, {480, 640}},
      {"turned, 61 wide needs 2/8", turned, {61, 80}, {120, 160}, {480, 640}},
  };
  for (const auto& c : cases) {
    const auto picture = decodeJpegBytes(c.bytes, c.cover);
    ASSERT_TRUE(picture) << c.what;
    EXPECT_EQ(picture->image.size(), c.decoded) << c.what;
    EXPECT_EQ(picture->fullSize, c.full) << c.what;
    EXPECT_EQ(picture->image.format(), QImage::Format_RGB32) << c.what;
    EXPECT_FALSE(picture->hasAlpha) << c.what;
    EXPECT_EQ(peekPictureSize(c.bytes, ".JPEG"), c.full) << c.what;
  }
}

// A DCT-scaled decode, scaled on to the screen, looks like the full decode
// scaled the same way.
TEST(JpegDecoder, ScaledDecodeMatchesFullDecode) {
  const QByteArray jpeg = encode(fixtures::photoLike({1600, 1200}), "jpeg", 90);
  const auto full = decodeJpegBytes(jpeg);
  ASSERT_TRUE(full);
  for (QSize cover : {QSize(800, 600), QSize(600, 450), QSize(400, 300), QSize(200, 150)}) {
    const auto scaled = decodeJpegBytes(jpeg, cover);
    ASSERT_TRUE(scaled);
    ASSERT_LT(scaled->image.width(), 1600);
    const QImage a = full->image.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b = scaled->image.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LE(meanAbsDifference(a, b), 2.0) << "cover " << cover.width();
  }
}

TEST(JpegDecoder, TurnsPicturesUprightByTheirExifOrientation) {
  // Which stored corner shows at the upright top-left, top-right, bottom-left, bottom-right.
  const struct {
    // The cases cover all eight Exif orientations. From 5 on, width and height change places.
    int orientation;
    Corner tl, tr, bl, br;
  } cases[] = {
      {1, kTopLeft, kTopRight, kBottomLeft, kBottomRight},
      {2, kTopRight, kTopLeft, kBottomRight, kBottomLeft},   // mirrored left-right
      {3, kBottomRight, kBottomLeft, kTopRight, kTopLeft},   // 180°
      {4, kBottomLeft, kBottomRight, kTopLeft, kTopRight},   // mirrored top-bottom
      {5, kTopLeft, kBottomLeft, kTopRight, kBottomRight},   // transposed
      {6, kBottomLeft, kTopLeft, kBottomRight, kTopRight},   // 90° clockwise
      {7, kBottomRight, kTopRight, kBottomLeft, kTopLeft},   // transversed
      {8, kTopRight, kBottomRight, kTopLeft, kBottomLeft},   // 90° anticlockwise
  };
  // Twice as wide as high, so a missing quarter turn already shows in the size, before any colour
  // is compared.
  const QSize stored(64, 32);
  const QByteArray plain = encode(cornerPicture(stored), "jpeg", 95);
  for (const auto& c : cases) {
    // The TIFF block inside Exif may be in either byte order, and both must lead to the same
    // picture.
    for (bool bigEndian : {false, true}) {
      const QByteArray jpeg = afterSoi(plain, exifSegment(c.orientation, bigEndian));
      EXPECT_EQ(jpegExifOrientation(jpeg), c.orientation);
      const auto picture = decodeJpegBytes(jpeg);
      ASSERT_TRUE(picture) << c.orientation;
      const QImage& image = picture->image;
      const QSize upright = c.orientation >= 5 ? stored.transposed() : stored;
      EXPECT_EQ(image.size(), upright) << c.orientation;
      EXPECT_EQ(picture->fullSize, upright) << c.orientation;
      EXPECT_EQ(peekPictureSize(jpeg, ".jpg"), upright) << c.orientation;
      // Samples the middle of each 16-pixel corner, away from its blurred edges. For a width of 64
      // the right corner spans 48 to 63 and is read at 56.
      const int r = image.width() - 8, b = image.height() - 8;
      EXPECT_TRUE(near(image.pixel(8, 8), kCornerColors[c.tl])) << c.orientation << " big " << bigEndian;
      EXPECT_TRUE(near(image.pixel(r, 8), kCornerColors[c.tr])) << c.orientation << " big " << bigEndian;
      EXPECT_TRUE(near(image.pixel(8, b), kCornerColors[c.bl])) << c.orientation << " big " << bigEndian;
      EXPECT_TRUE(near(image.pixel(r, b), kCornerColors[c.br])) << c.orientation << " big " << bigEndian;
    }
  }
}

TEST(JpegDecoder, DamagedExifMeansUpright) {
  const QByteArray plain = encode(cornerPicture({32, 16}), "jpeg", 90);
  const QByteArray good = exifSegment(6, false);
  // Each change overwrites as many bytes as it brings, so the segment keeps its length and the
  // offsets below stay valid for several changes at once.
  auto patched = [&](std::initializer_list<std::pair<int, QByteArray>> changes) {
    QByteArray segment = good;
    for (const auto& [at, with] : changes) segment.replace(at, with.size(), with);
    return afterSoi(plain, segment);
  };
  using fixtures::bytes;
  // Offsets in the segment: marker 0–1, length 2–3, "Exif\0\0" 4–9, then the
  // TIFF block: byte order 10–11, magic 12–13, IFD offset 14–17, entry count
  // 18–19, a resolution entry 20–31, the orientation entry 32–43.
  const struct {
    // Two cases need working out. An IFD offset of 30 counts from byte 10 and lands on byte 40,
    // the orientation value 6, which is then read as six entries of 12 bytes with no room for
    // them. For "more entries", the orientation tag 0x0112 is also changed to 0x0113; otherwise it
    // would be found before the search runs off the end.
    const char* what;
    QByteArray jpeg;
  } cases[] = {
      {"no Exif at all", plain},
      {"orientation 0", afterSoi(plain, exifSegment(0, false))},
      {"orientation 9", afterSoi(plain, exifSegment(9, true))},
      {"bad byte order mark", patched({{10, "XX"}})},
      {"bad TIFF magic", patched({{12, bytes({43, 0})}})},
      {"IFD beyond the segment", patched({{14, bytes({0xF0, 0xFF, 0, 0})}})},
      {"IFD whose entries straddle the end", patched({{14, bytes({30, 0, 0, 0})}})},
      {"more entries than the segment holds", patched({{18, bytes({0xFF, 0x7F})}, {32, bytes({0x13, 0x01})}})},
      {"orientation as a LONG", patched({{34, bytes({4, 0})}})},
      {"segment cut off by the end of the file", QByteArray("\xFF\xD8", 2) + good.left(30)},
      {"not Exif", patched({{4, "Exiv"}})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jpegExifOrientation(c.jpeg), 1) << c.what;
    const auto picture = decodeJpegBytes(c.jpeg);
    // The cut-off file has no picture data to decode, so a missing result is allowed. Where there
    // is one it must still be 32 × 16; a wrongly applied quarter turn would make it 16 × 32.
    if (picture) {
      EXPECT_EQ(picture->image.size(), QSize(32, 16)) << c.what;
    }
  }
}

TEST(JpegDecoder, CutOffOrBrokenStreamsFailCleanly) {
  const QByteArray jpeg = encode(fixtures::photoLike({320, 240}), "jpeg", 90);
  QByteArray brokenTables = jpeg;
  const qsizetype dqt = brokenTables.indexOf("\xFF\xDB");
  // Behind the two marker bytes and the two length bytes comes the byte with precision and table
  // id. 0x7F asks for table 15, while JPEG knows only 0 to 3.
  brokenTables[dqt + 4] = char(0x7F);  // a quantisation table with an unknown id
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"empty", {}},
      {"start-of-image marker only", jpeg.left(2)},
      {"header only", jpeg.left(jpeg.indexOf("\xFF\xDA") + 2)},
      {"cut in the first half of the scan", jpeg.left(jpeg.size() / 2)},
      {"cut near the end", jpeg.left(jpeg.size() - 200)},
      {"broken tables", brokenTables},
      {"not a JPEG", QByteArray(1000, 'x')},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(decodeJpegBytes(c.bytes)) << c.what;
    // Repeated with a small cover, since the DCT-scaled decode has to refuse the same streams as
    // the full one.
    EXPECT_FALSE(decodeJpegBytes(c.bytes, {40, 30})) << c.what;
  }
}

// Readers tolerate small blemishes: the picture is whole, only a warning is raised.
TEST(JpegDecoder, StrayBytesBetweenSegmentsStillDecode) {
  const QByteArray jpeg = encode(fixtures::photoLike({64, 48}), "jpeg", 90);
  QByteArray blemished = jpeg;
  // Two bytes are put in front of the quantisation table marker, between two segments, where a
  // reader can skip ahead to the next marker. No picture data is lost, unlike in the streams
  // above.
  blemished.insert(blemished.indexOf("\xFF\xDB"), "\x00\x01", 2);
  const auto picture = decodeJpegBytes(blemished);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->image.size(), QSize(64, 48));
}

TEST(JpegDecoder, GreyJpegDecodesOpaque) {
  QImage grey(40, 24, QImage::Format_Grayscale8);
  grey.fill(100);
  // 40 × 24 at 1/4 is exactly 10 × 6, so the grey path is checked together with scaling.
  const auto picture = decodeJpegBytes(encode(grey, "jpeg", 95), {10, 6});
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->image.size(), QSize(10, 6));
  const QRgb pixel = picture->image.pixel(5, 3);
  EXPECT_EQ(qAlpha(picture->image.pixel(5, 3)), 255);
  EXPECT_NEAR(qRed(pixel), 100, 3);
  EXPECT_EQ(qRed(pixel), qBlue(pixel));
}

// Print-workflow photos in CMYK decode too, DCT-scaled like the rest.
TEST(JpegDecoder, CmykJpegDecodes) {
  const int w = 32, h = 16;
  // Stored the way Adobe's programs store it, inverted: 255 is no ink. Full
  // magenta and yellow, no cyan or black: red.
  std::vector<unsigned char> cmyk(size_t(w) * h * 4, 0);
  // Sets the first and fourth byte of each pixel, cyan and black, to no ink. Magenta and yellow
  // stay at 0, which is full ink in this inverted form.
  for (size_t i = 0; i < cmyk.size(); i += 4) cmyk[i] = cmyk[i + 3] = 255;
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // The 0 after the width is the row pitch and means rows without padding. The output buffer is
  // allocated by the library, as out starts as null.
  ASSERT_EQ(tjCompress2(handle, cmyk.data(), w, 0, h, TJPF_CMYK, &out, &outSize, TJSAMP_444, 95, 0), 0);
  // This constructor copies the bytes, so the library's buffer can be freed right after it.
  const QByteArray jpeg(reinterpret_cast<const char*>(out), qsizetype(outSize));
  tjFree(out);
  tjDestroy(handle);

  // 32 × 16 at 1/4 meets the cover exactly; 1/8 would give only 4 × 2.
  const auto picture = decodeJpegBytes(jpeg, {8, 4});
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->image.size(), QSize(8, 4));
  EXPECT_EQ(picture->fullSize, QSize(32, 16));
  EXPECT_EQ(picture->image.format(), QImage::Format_RGB32);
  EXPECT_TRUE(near(picture->image.pixel(4, 2), qRgb(255, 0, 0))) << std::hex << picture->image.pixel(4, 2);
}
