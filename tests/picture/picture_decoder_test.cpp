#include "picture_decoder.h"
#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace slideshow;
using fixtures::bytes;
using fixtures::encode;
using fixtures::gifFile;
using fixtures::pngFile;

namespace {

constexpr QRgb kKey = 0xFF102030;  // a package background colour; its alpha byte is ignored

// Every decoded picture keeps the format promise: straight ARGB32 with alpha,
// else RGB32 with every alpha byte 255.
void expectFormatPromise(const DecodedPicture& picture, const char* what) {
  if (picture.hasAlpha) {
    EXPECT_EQ(picture.image.format(), QImage::Format_ARGB32) << what;
    return;
  }
  EXPECT_EQ(picture.image.format(), QImage::Format_RGB32) << what;
  for (int y = 0; y < picture.image.height(); ++y)
    for (int x = 0; x < picture.image.width(); ++x)
      if (qAlpha(picture.image.pixel(x, y)) != 255) {
        ADD_FAILURE() << what << ": alpha " << qAlpha(picture.image.pixel(x, y)) << " at " << x << "," << y;
        return;
      }
}

// A PNG header (and a tiny IDAT) claiming any size: nothing is decoded for it.
QByteArray pngHeaderOnly(int width, int height) {
  return pngFile(QSize(width, height), 8, 2, {QByteArray(3, '\0')});
}

// A BMP whose header claims `width` × `height` over the pixel rows of a real 8 × 8 file.
QByteArray bmpClaiming(int width, int height) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bmp = encode(image, "bmp");
  auto put32 = [&](int at, int32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
  };
  put32(18, width);
  put32(22, height);
  return bmp;
}

// A small real JPEG whose frame header claims `width` × `height`.
QByteArray jpegClaiming(int width, int height) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::gray);
  QByteArray jpeg = encode(image, "jpeg");
  const qsizetype sof = jpeg.indexOf("\xFF\xC0");  // baseline frame header
  jpeg[sof + 5] = char(height >> 8);
  jpeg[sof + 6] = char(height & 0xFF);
  jpeg[sof + 7] = char(width >> 8);
  jpeg[sof + 8] = char(width & 0xFF);
  return jpeg;
}

QByteArray gifNoFrames(QSize canvas) { return gifFile(canvas, {qRgb(0, 0, 0)}, {}); }

// Qt's readers report damaged files as warnings; tests that feed them damage
// on purpose keep the output readable.
class QuietReaders {
 public:
  QuietReaders() : previous_(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {})) {}
  ~QuietReaders() { qInstallMessageHandler(previous_); }

 private:
  QtMessageHandler previous_;
};

}  // namespace

TEST(PictureDecoder, KindFollowsTheExtension) {
  const struct {
    const char* ext;
    PictureKind kind;
  } cases[] = {
      {".GIF", PictureKind::Gif},   {".gif", PictureKind::Gif},    {".Png", PictureKind::Png},
      {".JPG", PictureKind::Jpeg},  {".jpeg", PictureKind::Jpeg},  {".BMP", PictureKind::Bmp},
      {".TIF", PictureKind::Other}, {".JPE", PictureKind::Other},  {"", PictureKind::Other},
      {"JPG", PictureKind::Other},  {".GIF ", PictureKind::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(pictureKindForExtension(c.ext), c.kind) << c.ext;
}

TEST(PictureDecoder, PeeksTheSizeFromTheHeader) {
  QImage image(37, 23, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const std::vector<int> pixels(12 * 7, 1);
  const struct {
    const char* what;
    QByteArray bytes;
    const char* ext;
    std::optional<QSize> size;
  } cases[] = {
      {"jpeg", encode(image, "jpeg"), ".JPG", QSize(37, 23)},
      {"png", encode(image, "png"), ".PNG", QSize(37, 23)},
      {"bmp", encode(image, "bmp"), ".BMP", QSize(37, 23)},
      {"gif", gifFile({12, 7}, {qRgb(0, 0, 0), qRgb(255, 0, 0)}, {pixels}), ".GIF", QSize(12, 7)},
      {"tiff through Qt's readers", encode(image, "tiff"), ".TIF", QSize(37, 23)},
      {"exactly the budget", pngHeaderOnly(10000, 10000), ".PNG", QSize(10000, 10000)},
      {"jpeg at exactly the budget", jpegClaiming(10000, 10000), ".JPG", QSize(10000, 10000)},
      {"jpeg over the budget", jpegClaiming(20000, 20000), ".JPG", std::nullopt},
      {"one row over the budget", pngHeaderOnly(10000, 10001), ".PNG", std::nullopt},
      {"a 20000 × 20000 claim", pngHeaderOnly(20000, 20000), ".PNG", std::nullopt},
      {"0 wide", pngHeaderOnly(0, 5), ".PNG", std::nullopt},
      {"bmp claiming more rows than it holds", bmpClaiming(8, 4000), ".BMP", std::nullopt},
      {"garbage", QByteArray(64, 'z'), ".JPG", std::nullopt},
      {"png bytes named .JPG: the bytes decide", encode(image, "png"), ".JPG", QSize(37, 23)},
      {"empty", {}, ".PNG", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(peekPictureSize(c.bytes, c.ext), c.size) << c.what;
}

TEST(PictureDecoder, BadPicturesFailCleanly) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::green);
  const QByteArray png = encode(image, "png");
  QByteArray scrambled = png;  // the compressed pixels overwritten, CRC left as it was
  const qsizetype idat = scrambled.indexOf("IDAT");
  for (int i = 4; i < 20; ++i) scrambled[idat + i] = char(0xA5 ^ i);
  QByteArray badIhdr = png;
  badIhdr[8 + 8 + 8] = char(3);  // bit depth 3 does not exist
  const struct {
    const char* what;
    QByteArray bytes;
    const char* ext;
  } cases[] = {
      {"png: pixels scrambled", scrambled, ".PNG"},
      {"png: cut off", png.left(png.size() - 30), ".PNG"},
      {"png: impossible bit depth", badIhdr, ".PNG"},
      {"png: signature only", png.left(8), ".PNG"},
      {"png: 20000 × 20000 header", pngHeaderOnly(20000, 20000), ".PNG"},
      {"jpeg: 20000 × 20000 header", jpegClaiming(20000, 20000), ".JPG"},
      {"gif: no frames", gifNoFrames({10, 10}), ".GIF"},
      {"gif: header only", gifNoFrames({10, 10}).left(13), ".GIF"},
      {"bmp: header claims 8 × 4000", bmpClaiming(8, 4000), ".BMP"},
      {"bmp: header claims 30000 × 30000", bmpClaiming(30000, 30000), ".BMP"},
      {"bmp: negative width", bmpClaiming(-8, 8), ".BMP"},
      {"bmp: file header only", encode(image, "bmp").left(14), ".BMP"},
      {"other: garbage", QByteArray(300, '\x17'), ".TIF"},
      {"other: nothing", {}, ".WEBP"},
      {"a JPEG signature before garbage, named .PNG", QByteArray("\xFF\xD8\xFF", 3) + QByteArray(300, 'z'), ".PNG"},
  };
  const QuietReaders quiet;
  // The budget counts the full picture, even when a JPEG would decode at 1/8.
  for (const auto& c : cases) {
    EXPECT_FALSE(decodePicture(c.bytes, c.ext, {}, kKey)) << c.what;
    EXPECT_FALSE(decodePicture(c.bytes, c.ext, {16, 16}, kKey)) << c.what;
  }
}

TEST(PictureDecoder, ZeroPixelPicturesAreRefused) {
  const struct {
    const char* what;
    QByteArray bytes;
    const char* ext;
  } cases[] = {
      {"png 0 × 5", pngHeaderOnly(0, 5), ".PNG"},
      {"png 5 × 0", pngFile({5, 0}, 8, 2, {}), ".PNG"},
      {"gif 0 × 0", gifFile({0, 0}, {qRgb(0, 0, 0)}, {{}}), ".GIF"},
      {"bmp 0 × 8", bmpClaiming(0, 8), ".BMP"},
      {"bmp 8 × 0", bmpClaiming(8, 0), ".BMP"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(peekPictureSize(c.bytes, c.ext)) << c.what;
    EXPECT_FALSE(decodePicture(c.bytes, c.ext, {}, kKey)) << c.what;
  }
}

// The PNG rules: copied opaque, then one transparent colour (grey or colour
// with tRNS) or the alpha channel (grey+alpha, colour+alpha).
TEST(PictureDecoder, PngTransparency) {
  const QByteArray palette = bytes({255, 0, 0, 0, 255, 0, 0, 0, 255});
  const struct {
    const char* what;
    QByteArray png;
    bool hasAlpha;
    std::vector<QRgb> expected;  // the first row, left to right
  } cases[] = {
      {"colour, one transparent colour: only the exact match",
       pngFile({3, 1}, 8, 2, {bytes({10, 20, 30, 10, 20, 31, 200, 100, 50})}, bytes({0, 10, 0, 20, 0, 30})), true,
       {qRgba(10, 20, 30, 0), qRgba(10, 20, 31, 255), qRgba(200, 100, 50, 255)}},
      // 16-bit samples: 0x1234 and 0x1235 both become 0x12, yet only the exact
      // 16-bit value is transparent.
      {"16-bit colour, one transparent colour",
       pngFile({2, 1}, 16, 2, {bytes({0x12, 0x34, 0, 0, 0, 0, 0x12, 0x35, 0, 0, 0, 0})},
               bytes({0x12, 0x34, 0, 0, 0, 0})),
       true, {qRgba(0x12, 0, 0, 0), qRgba(0x12, 0, 0, 255)}},
      {"16-bit grey, one transparent grey",
       pngFile({2, 1}, 16, 0, {bytes({0xAB, 0xCD, 0xAB, 0xCE})}, bytes({0xAB, 0xCD})), true,
       {qRgba(0xAB, 0xAB, 0xAB, 0), qRgba(0xAB, 0xAB, 0xAB, 255)}},
      // 4-bit grey 5 and 6 widen to 85 and 102; the key is the 4-bit value.
      {"4-bit grey, one transparent grey", pngFile({2, 1}, 4, 0, {bytes({0x56})}, bytes({0, 5})), true,
       {qRgba(85, 85, 85, 0), qRgba(102, 102, 102, 255)}},
      {"colour without tRNS", pngFile({2, 1}, 8, 2, {bytes({10, 20, 30, 1, 2, 3})}), false,
       {qRgb(10, 20, 30), qRgb(1, 2, 3)}},
      {"grey, one transparent grey", pngFile({3, 1}, 8, 0, {bytes({7, 8, 9})}, bytes({0, 8})), true,
       {qRgba(7, 7, 7, 255), qRgba(8, 8, 8, 0), qRgba(9, 9, 9, 255)}},
      {"colour with alpha channel", pngFile({3, 1}, 8, 6, {bytes({10, 20, 30, 0, 40, 50, 60, 77, 1, 2, 3, 255})}),
       true, {qRgba(10, 20, 30, 0), qRgba(40, 50, 60, 77), qRgba(1, 2, 3, 255)}},
      {"grey with alpha channel", pngFile({2, 1}, 8, 4, {bytes({90, 128, 200, 255})}), true,
       {qRgba(90, 90, 90, 128), qRgba(200, 200, 200, 255)}},
      {"opaque alpha channel still counts as alpha", pngFile({1, 1}, 8, 6, {bytes({1, 2, 3, 255})}), true,
       {qRgba(1, 2, 3, 255)}},
      // Palette entries take their tRNS alpha; entries past its end are opaque.
      {"palette with tRNS", pngFile({3, 1}, 8, 3, {bytes({0, 1, 2})}, bytes({0, 128}), palette), true,
       {qRgba(255, 0, 0, 0), qRgba(0, 255, 0, 128), qRgba(0, 0, 255, 255)}},
      {"palette without tRNS", pngFile({3, 1}, 8, 3, {bytes({0, 1, 2})}, {}, palette), false,
       {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}},
  };
  for (const auto& c : cases) {
    const auto picture = decodePicture(c.png, ".png", {}, kKey);
    ASSERT_TRUE(picture) << c.what;
    EXPECT_EQ(picture->hasAlpha, c.hasAlpha) << c.what;
    expectFormatPromise(*picture, c.what);
    EXPECT_EQ(picture->fullSize, picture->image.size()) << c.what;
    ASSERT_EQ(picture->image.width(), int(c.expected.size())) << c.what;
    for (int x = 0; x < picture->image.width(); ++x)
      EXPECT_EQ(picture->image.pixel(x, 0), c.expected[x]) << c.what << " x " << x;
  }
}

// A transparent GIF's first frame has its transparent colour keyed out: the
// background colour at alpha 0.
TEST(PictureDecoder, GifFirstFrameWithTransparentColourKeyed) {
  const std::vector<QRgb> palette = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(9, 9, 9)};
  const std::vector<int> first = {0, 1, 1, 0, 1, 1};  // 3 × 2
  const std::vector<int> second = {2, 2, 2, 2, 2, 2};
  const QRgb keyed = qRgba(0x10, 0x20, 0x30, 0);
  const struct {
    const char* what;
    QByteArray gif;
    bool hasAlpha;
    int frames;
    std::vector<QRgb> expected;  // the first frame, row by row
  } cases[] = {
      {"one transparent frame", gifFile({3, 2}, palette, {first}, 1), true, 1,
       {qRgb(255, 0, 0), keyed, keyed, qRgb(255, 0, 0), keyed, keyed}},
      {"one opaque frame", gifFile({3, 2}, palette, {first}), false, 1,
       {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255)}},
      {"two frames: the first one shows", gifFile({3, 2}, palette, {first, second}), false, 2,
       {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255)}},
  };
  for (const auto& c : cases) {
    const auto picture = decodePicture(c.gif, ".GIF", {1, 1}, kKey);
    ASSERT_TRUE(picture) << c.what;
    EXPECT_EQ(picture->hasAlpha, c.hasAlpha) << c.what;
    EXPECT_EQ(picture->frameCount, c.frames) << c.what;
    EXPECT_EQ(picture->fullSize, QSize(3, 2)) << c.what;
    expectFormatPromise(*picture, c.what);
    ASSERT_EQ(picture->image.size(), QSize(3, 2)) << c.what;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(picture->image.pixel(i % 3, i / 3), c.expected[i]) << c.what << " " << i;
  }
}

// Windows bitmaps and the other formats are opaque: colours kept, alpha 255.
TEST(PictureDecoder, OpaqueFormatsKeepTheirColours) {
  QImage solid(5, 4, QImage::Format_RGB32);
  solid.fill(qRgb(12, 34, 56));
  QImage translucent(5, 4, QImage::Format_ARGB32);
  translucent.fill(qRgba(201, 102, 51, 85));  // survives a premultiplied round trip exactly
  const struct {
    const char* what;
    QByteArray bytes;
    const char* ext;
    QRgb expected;
  } cases[] = {
      {"bmp", encode(solid, "bmp"), ".BMP", qRgb(12, 34, 56)},
      {"32-bit bmp with alpha", encode(translucent, "bmp"), ".bmp", qRgb(201, 102, 51)},
      {"tiff", encode(solid, "tiff"), ".TIF", qRgb(12, 34, 56)},
      {"tiff with alpha", encode(translucent, "tiff"), ".TIFF", qRgb(201, 102, 51)},
      {"unknown extension, content decides", encode(solid, "png"), ".XYZ", qRgb(12, 34, 56)},
  };
  for (const auto& c : cases) {
    const auto picture = decodePicture(c.bytes, c.ext, {1, 1}, kKey);
    ASSERT_TRUE(picture) << c.what;
    EXPECT_FALSE(picture->hasAlpha) << c.what;
    expectFormatPromise(*picture, c.what);
    EXPECT_EQ(picture->image.size(), QSize(5, 4)) << c.what;
    EXPECT_EQ(picture->fullSize, QSize(5, 4)) << c.what;
    EXPECT_EQ(picture->image.pixel(2, 2), c.expected) << c.what;
  }
}

// Decoded pictures share reused memory; each one must still own its pixels
// for as long as it lives, wherever its copies go.
TEST(PictureDecoder, PicturesKeepTheirPixelsWhileOthersDecode) {
  QImage red(64, 48, QImage::Format_RGB32), blue(64, 48, QImage::Format_RGB32);
  red.fill(Qt::red);
  blue.fill(Qt::blue);
  const QByteArray redJpeg = encode(red, "jpeg", 95), blueJpeg = encode(blue, "jpeg", 95);
  std::vector<QImage> kept;
  for (int round = 0; round < 4; ++round) {
    auto first = decodePicture(redJpeg, ".jpg", {}, kKey);
    auto second = decodePicture(blueJpeg, ".jpg", {}, kKey);
    ASSERT_TRUE(first && second);
    kept.push_back(first->image);  // outlives its DecodedPicture
    EXPECT_GT(qRed(first->image.pixel(10, 10)), 240);
    EXPECT_GT(qBlue(second->image.pixel(10, 10)), 240);
  }
  for (const QImage& image : kept) EXPECT_GT(qRed(image.pixel(10, 10)), 240);
}

// Damaged files of every kind, made by flipping bytes and cutting at random
// places (seeded, so a failure replays): each decodes or fails, and whatever
// decodes keeps the format promise. The sanitizers watch every read.
TEST(PictureDecoder, MutatedPicturesNeverCrash) {
  const QuietReaders quiet;
  const QImage photo = fixtures::photoLike({48, 32});
  QImage translucent = photo.convertToFormat(QImage::Format_ARGB32);
  translucent.setPixel(3, 3, qRgba(1, 2, 3, 40));
  const std::vector<int> indices(6 * 4, 1);
  const QByteArray jpeg = encode(photo, "jpeg", 90);
  const struct {
    const char* ext;
    QByteArray bytes;
  } seeds[] = {
      {".JPG", jpeg},
      {".JPG", fixtures::afterSoi(jpeg, fixtures::exifSegment(6, true))},
      {".PNG", encode(translucent, "png")},
      {".PNG", pngFile({3, 1}, 8, 2, {bytes({10, 20, 30, 10, 20, 31, 200, 100, 50})}, bytes({0, 10, 0, 20, 0, 30}))},
      {".GIF", gifFile({6, 4}, {qRgb(0, 0, 0), qRgb(9, 9, 9)}, {indices, indices}, 0)},
      {".BMP", encode(photo, "bmp")},
      {".XYZ", encode(photo, "png")},  // the general reader, format from the content
  };
  uint32_t state = 2024;
  auto next = [&](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  for (const auto& seed : seeds) {
    for (int round = 0; round < 150; ++round) {
      QByteArray bytes = seed.bytes;
      const int flips = 1 + int(next(4));
      for (int i = 0; i < flips; ++i) bytes[next(uint32_t(bytes.size()))] = char(next(256));
      if (next(3) == 0) bytes.truncate(next(uint32_t(bytes.size())));
      const auto size = peekPictureSize(bytes, seed.ext);
      const auto picture = decodePicture(bytes, seed.ext, {12, 8}, kKey);
      if (size) {
        EXPECT_TRUE(withinPictureBudget(*size));
      }
      if (picture) {
        EXPECT_TRUE(withinPictureBudget(picture->image.size()) && withinPictureBudget(picture->fullSize))
            << seed.ext << " round " << round;
        expectFormatPromise(*picture, seed.ext);
      }
    }
  }
}

// A picture stored under another format's extension is read by the decoder
// its first bytes name; the extension counts only where the bytes say nothing.
TEST(PictureDecoder, ChoosesTheDecoderFromTheFirstBytes) {
  QImage image(12, 8, QImage::Format_RGB32);
  image.fill(qRgb(40, 160, 90));
  const struct {
    const char* what;
    const char* format;
    const char* ext;
    PictureKind kind;
  } cases[] = {
      {"PNG named .jpg", "png", ".jpg", PictureKind::Png},
      {"JPEG named .png", "jpeg", ".png", PictureKind::Jpeg},
      {"BMP named .gif", "bmp", ".gif", PictureKind::Bmp},
      {"TIFF named .png", "tiff", ".png", PictureKind::Other},
      {"JPEG with no extension", "jpeg", "", PictureKind::Jpeg},
  };
  for (const auto& c : cases) {
    const QByteArray bytes = fixtures::encode(image, c.format, 95);
    if (bytes.isEmpty()) continue;  // no writer for this format here
    EXPECT_EQ(pictureKindOf(bytes, c.ext), c.kind) << c.what;
    EXPECT_EQ(peekPictureSize(bytes, c.ext), QSize(12, 8)) << c.what;
    const auto decoded = decodePicture(bytes, c.ext, {}, 0);
    ASSERT_TRUE(decoded) << c.what;
    EXPECT_EQ(decoded->image.size(), QSize(12, 8)) << c.what;
    EXPECT_LE(fixtures::meanAbsDifference(decoded->image.convertToFormat(QImage::Format_RGB32), image), 3.0) << c.what;
  }
  const QByteArray gif = fixtures::gifFile({2, 2}, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, {{0, 1, 1, 0}, {1, 0, 0, 1}});
  EXPECT_EQ(pictureKindOf(gif, ".png"), PictureKind::Gif);
  const auto animated = decodePicture(gif, ".png", {}, 0);
  ASSERT_TRUE(animated);
  EXPECT_EQ(animated->frameCount, 2);

  // Bytes that name no format: the extension decides, as before.
  EXPECT_EQ(pictureKindOf("not a picture", ".GIF"), PictureKind::Gif);
  EXPECT_EQ(pictureKindOf("", ".bmp"), PictureKind::Bmp);
  EXPECT_FALSE(decodePicture("not a picture", ".png", {}, 0));
}
