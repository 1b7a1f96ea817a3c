/*
 * Builds small saver packages in memory, writes them to disk, reads them back and composes single
 * items over a blue background, then compares pixels and rectangles. The helpers at the top make
 * pictures, GIF streams, items and masks, and the fixture holds the loaded package and the random
 * source that each composition uses. Flat, strongly different colours let a test tell picture,
 * border and background apart at every pixel. The tests go from placement and decoding through
 * borders, masks and transparency to failing items and overlays. A package has to be loaded before
 * a composer is built on it.
 */
#include "frame_composer.h"

#include "../package/package_fixture.h"
#include "background_row.h"
#include "mask_loader.h"
#include "package_reader.h"
#include "picture_effects.h"
#include "placement.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <ostream>
#include <vector>

using namespace slideshow;
using package::PackageBuilder;

namespace {

constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;

QImage solid(int width, int height, QRgb colour) { return support::solidPicture(QSize(width, height), colour); }

QByteArray encoded(const QImage& image, const char* format) { return support::encodedPicture(image, format); }

// A GIF of palette indices, one frame per entry of `frames`, with palette
// index `transparent` keyed out when it is ≥ 0. The LZW stream resets the
// code table before it grows past 9-bit codes, which every reader accepts.
QByteArray gif(QSize size, const std::vector<QRgb>& palette, const std::vector<std::vector<uint8_t>>& frames,
               int transparent) {
  // The stream is written in file order: header, palette, one control block and image per frame,
  // then the trailer. Bytes are appended one by one because the format is little-endian and many
  // of them are zero.
  QByteArray out("GIF89a");
  auto word = [&out](int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
  };
  word(size.width());
  word(size.height());
  out.append(char(0xF7));  // global table of 256 colours
  out.append(char(0));
  out.append(char(0));
  for (int i = 0; i < 256; ++i) {
    // The header promises 256 entries, so all 768 bytes must follow. Colours not given are filled
    // up with black.
    const QRgb colour = i < int(palette.size()) ? palette[i] : 0;
    out.append(char(qRed(colour)));
    out.append(char(qGreen(colour)));
    out.append(char(qBlue(colour)));
  }
  for (const auto& indices : frames) {
    out.append("\x21\xF9\x04", 3);
    // 0x08 is disposal method 2 in bits 2 to 4, and bit 0 says that the transparent index written
    // below counts.
    out.append(char(transparent >= 0 ? 0x09 : 0x08));  // restore to background; transparency flag
    // The delay is in hundredths of a second, so each frame lasts 100 ms.
    word(10);
    out.append(char(transparent >= 0 ? transparent : 0));
    out.append(char(0));
    out.append(char(0x2C));
    word(0);
    word(0);
    word(size.width());
    word(size.height());
    out.append(char(0));
    // With 8-bit pixels the codes start at 9 bits, 256 is the clear code and 257 the end code.
    out.append(char(8));  // minimum code size

    QByteArray data;
    quint32 bits = 0;
    int bitCount = 0;
    // Packs codes from the lowest bit upwards and carries fewer than 8 bits over to the next call.
    // The first code, 256, writes a byte of 0 and leaves a single 1 bit, which becomes the lowest
    // bit of the second byte.
    auto code = [&](int value) {
      bits |= quint32(value) << bitCount;
      bitCount += 9;
      while (bitCount >= 8) {
        data.append(char(bits & 0xFF));
        bits >>= 8;
        bitCount -= 8;
      }
    };
    for (size_t i = 0; i < indices.size(); ++i) {
      // The decoder's table starts at 258 after a clear and gains at most one entry per code, so
      // 100 codes keep it below 358. The width would change only near 512, so fixed 9-bit codes
      // stay valid.
      if (i % 100 == 0) code(256);
      code(indices[i]);
    }
    code(257);
    // The last code rarely ends on a byte boundary. The leftover bits go out padded with zeros, or
    // the end code would be cut.
    if (bitCount > 0) data.append(char(bits & 0xFF));
    // A sub-block's length is one byte, so the data is cut into pieces of at most 255. The zero
    // length after the loop ends the image.
    for (qsizetype at = 0; at < data.size(); at += 255) {
      const QByteArray block = data.mid(at, 255);
      out.append(char(block.size()));
      out.append(block);
    }
    out.append(char(0));
  }
  out.append(char(0x3B));
  return out;
}

// The defaults describe a plain item: size mode -1 leaves the choice to the global setting, and
// mask index -1 means no mask.
PackageBuilder::Item item(const QByteArray& bytes, const char* ext, int sizeMode = -1, int flags = 0,
                          int maskIndex = -1) {
  PackageBuilder::Item entry;
  entry.record.Ext = ext;
  entry.record.SizeMode = sizeMode;
  entry.record.ImageFlags = flags;
  entry.record.MaskIndex = maskIndex;
  entry.data.bytes = bytes;
  entry.data.compress = true;
  return entry;
}

// The format number is stored as given and is not checked against the bytes, so a test can pair
// any number with any content.
PackageBuilder::Mask mask(const QByteArray& bytes, int format) {
  PackageBuilder::Mask entry;
  entry.record.Format = format;
  entry.data.bytes = bytes;
  return entry;
}

class FrameComposerTest : public ::testing::Test {
 protected:
  // Each call writes a new numbered file and replaces package_, so references into the package
  // loaded before must not be used after it.
  const package::SaverPackage& load(const PackageBuilder& builder) {
    const QString path = fixture_.write(QStringLiteral("saver%1.scr").arg(++saved_), builder);
    QString error;
    package_ = package::PackageReader::read(path, package::ReadScope::Everything, &error);
    EXPECT_TRUE(package_.has_value()) << error.toStdString();
    return *package_;
  }

  // For tests that need one frame and no change to the loaded package. The composer is local, so
  // tests that compose several items or edit the package call load and build their own.
  std::optional<ComposedFrame> compose(const PackageBuilder& builder, int index, QSize screen,
                                       CompositionSettings settings = {}, QString* error = nullptr) {
    load(builder);
    if (!package_) return std::nullopt;
    FrameComposer composer(*package_, settings);
    return composer.compose(index, screen, solid(screen.width(), screen.height(), kBlue), random_, error);
  }

  PackageFixture fixture_;
  std::optional<package::SaverPackage> package_;
  // A fixed seed makes each run draw the same values.
  platform::Random random_{7};
  int saved_ = 0;
};

// Every pixel of `image` inside `inside` equals `in`, every other one `out`.
void expectRegions(const QImage& image, const QRect& inside, QRgb in, QRgb out) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb expected = inside.contains(x, y) ? in : out;
      ASSERT_EQ(image.pixel(x, y), expected) << "at " << x << "," << y << ": " << std::hex << image.pixel(x, y);
    }
  }
}

TEST_F(FrameComposerTest, FitModeCentresAn800x600PictureOnA1080pScreen) {
  PackageBuilder builder;
  builder.items.push_back(item(encoded(solid(800, 600, kRed), "PNG"), ".PNG"));
  const auto frame = compose(builder, 0, QSize(1920, 1080), CompositionSettings{kSizeFit, 0, false});
  ASSERT_TRUE(frame);
  // The height limits the scale: 1080 / 600 = 1.8, so the width is 800 × 1.8 = 1440 and (1920 -
  // 1440) / 2 = 240 remains on each side.
  EXPECT_EQ(frame->placedRect, QRect(240, 0, 1440, 1080));
  EXPECT_EQ(frame->pictureRect, frame->placedRect);
  EXPECT_FALSE(frame->hasAlpha);
  ASSERT_EQ(frame->screencopy.size(), QSize(1920, 1080));
  expectRegions(frame->screencopy, QRect(240, 0, 1440, 1080), kRed, kBlue);
  ASSERT_EQ(frame->imageFrame.size(), QSize(1440, 1080));
  EXPECT_EQ(frame->imageFrame.pixel(0, 0), kRed);
  EXPECT_EQ(frame->imageFrame.pixel(1439, 1079), kRed);
}

TEST_F(FrameComposerTest, ItemModeOverridesTheGlobalStretch) {
  PackageBuilder builder;
  builder.items.push_back(item(encoded(solid(80, 60, kRed), "PNG"), ".PNG", kSizeFill));
  builder.items.push_back(item(encoded(solid(80, 60, kRed), "BMP"), ".BMP", -1));
  const auto fill = compose(builder, 0, QSize(192, 108), CompositionSettings{kSizeStretch, 0, false});
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->sizeMode, kSizeFill);
  // Filling takes the larger factor, 192 / 80 = 2.4. The height becomes 144, which is 36 more than
  // the screen, so 18 rows are lost at the top and at the bottom.
  EXPECT_EQ(fill->placedRect, QRect(0, -18, 192, 144));
  expectRegions(fill->screencopy, QRect(0, 0, 192, 108), kRed, kBlue);

  const auto stretch = compose(builder, 1, QSize(192, 108), CompositionSettings{kSizeStretch, 0, false});
  ASSERT_TRUE(stretch);
  // This item has mode -1, so the global stretch applies and the 4:3 shape is given up.
  EXPECT_EQ(stretch->sizeMode, kSizeStretch);
  EXPECT_EQ(stretch->placedRect, QRect(0, 0, 192, 108));
}

TEST_F(FrameComposerTest, JpegDecodesSmallButPlacesByItsFullSize) {
  PackageBuilder builder;
  const QByteArray photo = encoded(solid(1600, 1200, kRed), "JPG");
  builder.items.push_back(item(photo, ".JPG", kSizeFit));
  builder.items.push_back(item(photo, ".JPG", kSizeNaturalCentred));
  load(builder);
  FrameComposer composer(*package_, {});

  const auto fitted = composer.compose(0, QSize(192, 108), solid(192, 108, kBlue), random_);
  ASSERT_TRUE(fitted);
  // The rectangle follows from the full 1600 × 1200: the factor 0.09 gives 144 × 108, centred at x
  // = 24.
  EXPECT_EQ(fitted->placedRect, QRect(24, 0, 144, 108));
  // A 1/8 decode (200 × 150) still covers the 144 × 108 rectangle.
  EXPECT_LT(fitted->picture.width(), 1600);
  EXPECT_GE(fitted->picture.width(), 144);
  EXPECT_GE(fitted->picture.height(), 108);
  EXPECT_EQ(fitted->imageFrame.size(), QSize(144, 108));
  // JPEG is lossy, so red is tested against a limit. The background never went through the codec
  // and can be compared exactly.
  EXPECT_GT(qRed(fitted->screencopy.pixel(96, 54)), 240);
  EXPECT_EQ(fitted->screencopy.pixel(23, 54), kBlue);

  const auto natural = composer.compose(1, QSize(192, 108), solid(192, 108, kBlue), random_);
  ASSERT_TRUE(natural);
  // At natural size each source pixel is needed, so no reduced decode is allowed. The offsets are
  // (192 - 1600) / 2 = -704 and (108 - 1200) / 2 = -546.
  EXPECT_EQ(natural->picture.size(), QSize(1600, 1200));
  EXPECT_EQ(natural->placedRect, QRect(-704, -546, 1600, 1200));
}

// A photo that only shrinks into place is reduced while it decodes (the
// decoded picture is not kept), straight into the screen where no ImageFrame
// is kept and it lies wholly on the screen: the screen, ImageFrame and padded
// picture are those of the whole decode scaled, and a background row gives
// the screen the whole background gives. Flips and grey scale still work on
// the whole decode.
TEST_F(FrameComposerTest, APhotoReducedWhileItDecodesComposesLikeTheWholeDecode) {
  PackageBuilder builder;
  // Noise instead of a flat colour, because any difference in scaling or a shift by one pixel then
  // shows up in the comparison.
  const QByteArray photo = encoded(support::noisePicture(QSize(1203, 797), 11), "JPG");
  builder.items.push_back(item(photo, ".JPG", kSizeFit));
  builder.items.push_back(item(photo, ".JPG", kSizeFill, kFlipHorizontal | kGreyScale));
  builder.items.push_back(item(photo, ".JPG", kSizeFill));  // beyond the screen's edges
  builder.items.push_back(item(photo, ".JPG", kSizeFit, kWhiteBorder));
  // Stretched over the whole screen, a picture is the screen itself.
  const QByteArray png = encoded(support::noisePicture(QSize(300, 200), 12), "PNG");
  builder.items.push_back(item(png, ".PNG", kSizeStretch));
  const QByteArray bytes[] = {photo, photo, photo, photo, png};
  load(builder);
  const QSize screen(400, 250);
  const QImage whole = solid(screen.width(), screen.height(), kBlue).convertToFormat(QImage::Format_RGB32);
  const QImage row = solid(screen.width(), 1, kBlue).convertToFormat(QImage::Format_RGB32);
  // Makes sure that the one-row image is really taken as a background row, or the second half of
  // the comparison would not test that path.
  ASSERT_TRUE(isBackgroundRow(row, screen));
  FrameComposer composer(*package_, CompositionSettings{kSizeFit, 0, true});
  for (int index = 0; index < 5; ++index) {
    for (const bool moves : {true, false}) {
      SCOPED_TRACE(testing::Message() << "item " << index << (moves ? " with slow motion" : ""));
      const auto composed = [&](const QImage& background, bool keepPicture) {
        // A new generator with the same seed for every composition, so that random choices cannot
        // make the reference and the reduced result differ.
        platform::Random random(3);
        ComposeOptions options;
        options.keepPicture = keepPicture;
        options.padForSlowMotion = moves;
        // The reference keeps its ImageFrame in both rounds. The reduced run drops it only without
        // slow motion, which is what opens the direct path into the screen.
        options.keepImageFrame = moves || keepPicture;
        return composer.compose(index, bytes[index], screen, background, random, nullptr, {}, options);
      };
      const auto reference = composed(whole, true);
      ASSERT_TRUE(reference);
      if (index < 4) {
        // Even the reference is not decoded at full width: a JPEG can be decoded at a fraction of
        // its size. The PNG at index 4 has no such shortcut and is left out.
        ASSERT_LT(reference->picture.width(), 1203) << "a DCT-scaled decode, scaled again";
      }
      // Both backgrounds are held against the same reference, which was composed on the whole one.
      for (const QImage& background : {whole, row}) {
        const auto reduced = composed(background, false);
        ASSERT_TRUE(reduced);
        // Confirms that the picture was dropped as asked. Otherwise the equal images below could
        // come from the same path as the reference.
        EXPECT_TRUE(reduced->picture.isNull());
        EXPECT_EQ(reduced->placedRect, reference->placedRect);
        EXPECT_EQ(reduced->screencopy, reference->screencopy);
        EXPECT_EQ(reduced->pictureRect, reference->pictureRect);
        if (moves) {
          EXPECT_EQ(reduced->imageFrame, reference->imageFrame);
          EXPECT_EQ(reduced->motionPicture.inside(), reference->motionPicture.inside());
        } else {
          EXPECT_TRUE(reduced->imageFrame.isNull());
        }
      }
    }
  }
}

// ---- ImageFrame with and without tilt and border ------------------------------

struct ImageFrameCase {
  bool tilt;
  bool border;
  // The frame size counts border and tilt edge, while the picture rectangle on the screen grows
  // with the border only.
  QSize frameSize;
  QRect pictureRect;
};

// Found by GoogleTest through the argument's namespace, so a failing case is printed as words and
// not as raw bytes.
void PrintTo(const ImageFrameCase& c, std::ostream* os) {
  *os << (c.tilt ? "tilt" : "flat") << (c.border ? " border" : "");
}

class ImageFrameTest : public FrameComposerTest, public ::testing::WithParamInterface<ImageFrameCase> {};

TEST_P(ImageFrameTest, SizedAndDrawnForTheRedraw) {
  const ImageFrameCase& c = GetParam();
  PackageBuilder builder;
  builder.items.push_back(item(encoded(solid(80, 60, kRed), "PNG"), ".PNG", kSizeFit, c.border ? kWhiteBorder : 0));
  // The global size mode has no effect here since the item brings its own. The last value switches
  // the tilt.
  const auto frame = compose(builder, 0, QSize(192, 108), CompositionSettings{0, 0, c.tilt});
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->placedRect, QRect(24, 0, 144, 108));
  EXPECT_EQ(frame->pictureRect, c.pictureRect);
  EXPECT_EQ(frame->whiteBorder, c.border);
  ASSERT_EQ(frame->imageFrame.size(), c.frameSize);

  // Clear edge of one pixel with tilt, then the 20 outlines, then the picture.
  const int edge = c.tilt ? 1 : 0;
  // With tilt and border the margin is 1 + 20 = 21, so the picture starts at (21, 21) in a frame
  // of 186 × 150.
  const int margin = edge + (c.border ? kWhiteBorderWidth : 0);
  const QRect outer(edge, edge, c.frameSize.width() - 2 * edge, c.frameSize.height() - 2 * edge);
  const QRect picture(margin, margin, 144, 108);
  for (int y = 0; y < c.frameSize.height(); ++y) {
    for (int x = 0; x < c.frameSize.width(); ++x) {
      // The inner area is asked for first because outer contains it too. What is left is the tilt
      // edge, which must be fully transparent.
      const QRgb expected = picture.contains(x, y) ? kRed : outer.contains(x, y) ? kBorderWhite : 0u;
      ASSERT_EQ(frame->imageFrame.pixel(x, y), expected) << "at " << x << "," << y;
    }
  }
}

// The border adds 20 on each side, so 144 × 108 becomes 184 × 148 and the corner moves from (24,
// 0) to (4, -20). Tilt then adds 2 to each frame dimension and leaves the rectangle alone.
INSTANTIATE_TEST_SUITE_P(Layouts, ImageFrameTest,
                         ::testing::Values(ImageFrameCase{false, false, QSize(144, 108), QRect(24, 0, 144, 108)},
                                           ImageFrameCase{true, false, QSize(146, 110), QRect(24, 0, 144, 108)},
                                           ImageFrameCase{false, true, QSize(184, 148), QRect(4, -20, 184, 148)},
                                           ImageFrameCase{true, true, QSize(186, 150), QRect(4, -20, 184, 148)}));

TEST_F(FrameComposerTest, WhiteBorderDrawsTwentyOutlinesOnTheScreen) {
  PackageBuilder builder;
  builder.items.push_back(item(encoded(solid(80, 60, kRed), "PNG"), ".PNG", kSizeNaturalCentred, kWhiteBorder));
  const auto frame = compose(builder, 0, QSize(200, 150));
  ASSERT_TRUE(frame);
  const QRect picture(60, 45, 80, 60);
  ASSERT_EQ(frame->placedRect, picture);
  // The outlines lie outside the picture and cover none of it: 80 × 60 at (60, 45) gives a ring
  // from (40, 25) with size 120 × 100.
  const QRect ring = picture.adjusted(-20, -20, 20, 20);
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 200; ++x) {
      const QRgb expected = picture.contains(x, y) ? kRed : ring.contains(x, y) ? kBorderWhite : kBlue;
      ASSERT_EQ(frame->screencopy.pixel(x, y), expected) << "at " << x << "," << y;
    }
  }
}

// ---- effects, masks and transparency ------------------------------------------

TEST_F(FrameComposerTest, FlipsAndGreyScaleReachTheScreen) {
  // Red on the left and green on the right, so a missing flip would swap the two greys expected
  // below.
  QImage picture = solid(20, 10, kRed);
  for (int y = 0; y < 10; ++y) {
    for (int x = 10; x < 20; ++x) picture.setPixel(x, y, kGreen);
  }
  PackageBuilder builder;
  builder.items.push_back(item(encoded(picture, "PNG"), ".PNG", kSizeNaturalCentred, kFlipHorizontal | kGreyScale));
  const auto frame = compose(builder, 0, QSize(20, 10));
  ASSERT_TRUE(frame);
  // The weights are not equal: green gives 0.6 × 255 = 153, while red counts for only a tenth.
  EXPECT_EQ(frame->screencopy.pixel(0, 0), qRgb(153, 153, 153));   // green, now on the left
  EXPECT_EQ(frame->screencopy.pixel(19, 9), qRgb(26, 26, 26));     // red: 25.5 → 26
}

struct MaskCase {
  // level is the grey of the whole mask, and expectedAlpha is what the picture must carry at its
  // centre.
  int format;
  const char* qtFormat;  // nullptr: a GIF
  int level;
  int expectedAlpha;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << "format " << c.format << " level " << c.level; }

class MaskedItemTest : public FrameComposerTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskedItemTest, MaskLevelBecomesAlpha) {
  const MaskCase& c = GetParam();
  const QRgb grey = qRgb(c.level, c.level, c.level);
  // The GIF has a one-colour palette and 64 pixels of index 0, with no transparent index, so it is
  // as flat as the other masks.
  const QByteArray bytes = c.qtFormat ? encoded(solid(8, 8, grey), c.qtFormat)
                                      : gif(QSize(8, 8), {grey}, {std::vector<uint8_t>(64, 0)}, -1);
  PackageBuilder builder;
  // The mask is 8 × 8 and the picture 40 × 30, so the mask must be brought to the picture's size.
  // Being flat, it gives the same level wherever it is sampled.
  builder.items.push_back(item(encoded(solid(40, 30, kRed), "PNG"), ".PNG", kSizeStretch, 0, 0));
  builder.masks.push_back(mask(bytes, c.format));
  const auto frame = compose(builder, 0, QSize(40, 30));
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->hasAlpha);
  EXPECT_EQ(frame->picture.format(), QImage::Format_ARGB32);
  EXPECT_EQ(frame->picture.pixel(20, 15), qRgba(255, 0, 0, c.expectedAlpha));
  // Blended over the blue background.
  const QRgb shown = frame->screencopy.pixel(20, 15);
  // One step of tolerance allows for rounding in the blend. Alpha 128 gives about 128 red and 127
  // blue.
  EXPECT_NEAR(qRed(shown), c.expectedAlpha, 1);
  EXPECT_NEAR(qBlue(shown), 255 - c.expectedAlpha, 1);
}

// Middle grey passes through unchanged, but 251 must come out as 255, so almost white counts as
// opaque. Format 7 at level 0 expects alpha 0, which is also the result for a mask that cannot be
// read.
INSTANTIATE_TEST_SUITE_P(Formats, MaskedItemTest,
                         ::testing::Values(MaskCase{0, "BMP", 128, 128}, MaskCase{1, "PNG", 128, 128},
                                           MaskCase{2, nullptr, 128, 128}, MaskCase{1, "PNG", 251, 255},
                                           MaskCase{0, "BMP", 251, 255}, MaskCase{7, nullptr, 0, 0}));

TEST_F(FrameComposerTest, UnreadableMaskLeavesOnlyBackgroundAndBorder) {
  PackageBuilder builder;
  builder.items.push_back(item(encoded(solid(40, 30, kRed), "PNG"), ".PNG", kSizeNaturalCentred, kWhiteBorder, 0));
  builder.masks.push_back(mask("not a picture at all", 1));
  const auto frame = compose(builder, 0, QSize(100, 80));
  ASSERT_TRUE(frame);
  // The colour is kept and only the alpha is zero, so a broken mask hides the picture and does not
  // fail the frame.
  EXPECT_EQ(frame->picture.pixel(0, 0), qRgba(255, 0, 0, 0));
  const QRect ring = frame->placedRect.adjusted(-20, -20, 20, 20);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 100; ++x) {
      // The border depends on the placed rectangle and not on the mask: the ring starts at (10,
      // 5), and the area inside it shows the background.
      const bool border = ring.contains(x, y) && !frame->placedRect.contains(x, y);
      ASSERT_EQ(frame->screencopy.pixel(x, y), border ? kBorderWhite : kBlue) << "at " << x << "," << y;
    }
  }
  EXPECT_TRUE(LoadMask(*package_, 0).isNull());
}

TEST_F(FrameComposerTest, MaskIndexOutsideTheListIsIgnored) {
  PackageBuilder builder;
  // With a single mask in the list, 1 is the first index past the end. The negative values check
  // the lower side, beyond the usual -1.
  for (int maskIndex : {1, 99, -1, -5}) {
    builder.items.push_back(item(encoded(solid(40, 30, kRed), "PNG"), ".PNG", kSizeStretch, 0, maskIndex));
  }
  // A black mask would make the picture vanish, so an index wrongly resolved to this one shows up
  // as blue on the screen.
  builder.masks.push_back(mask(encoded(solid(4, 4, qRgb(0, 0, 0)), "PNG"), 1));
  load(builder);
  FrameComposer composer(*package_, {});
  for (int index = 0; index < 4; ++index) {
    const auto frame = composer.compose(index, QSize(40, 30), solid(40, 30, kBlue), random_);
    ASSERT_TRUE(frame) << index;
    EXPECT_FALSE(frame->hasAlpha) << index;
    expectRegions(frame->screencopy, QRect(0, 0, 40, 30), kRed, kBlue);
  }
}

TEST_F(FrameComposerTest, SingleFrameTransparentGifShowsTheBackgroundThrough) {
  // Left half palette index 1 (transparent), right half index 0 (red).
  std::vector<uint8_t> indices(8 * 4);
  // Rows are stored one after another with a width of 8, so y * 8 + x walks the left four columns.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) indices[y * 8 + x] = 1;
  }
  PackageBuilder builder;
  builder.items.push_back(item(gif(QSize(8, 4), {kRed, kGreen}, {indices}, 1), ".GIF", kSizeNaturalCentred));
  const QRgb colour1 = qRgb(10, 20, 30);
  const auto frame = compose(builder, 0, QSize(8, 4), CompositionSettings{0, colour1, false});
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->hasAlpha);
  EXPECT_FALSE(frame->animated);
  // The transparent pixels take the colour from the settings and not the palette's green, so green
  // cannot bleed in at the edges when the picture is scaled.
  EXPECT_EQ(frame->picture.pixel(0, 0), qRgba(10, 20, 30, 0));  // keyed to colour 1, clear
  expectRegions(frame->screencopy, QRect(4, 0, 4, 4), kRed, kBlue);
}

TEST_F(FrameComposerTest, AnimatedGifGetsNoBorderAndKeepsItsAlpha) {
  // Two frames are what makes the GIF animated: the first is all red, the second all green.
  const std::vector<uint8_t> first(16, 0), second(16, 1);
  PackageBuilder builder;
  builder.items.push_back(
      item(gif(QSize(4, 4), {kRed, kGreen}, {first, second}, -1), ".GIF", kSizeNaturalCentred, kWhiteBorder));
  const auto frame = compose(builder, 0, QSize(50, 50));
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->animated);
  // The item asks for a border, but an animated picture is drawn without one, so the ImageFrame
  // also stays at 4 × 4.
  EXPECT_FALSE(frame->whiteBorder);
  // No transparent index was set, so the alpha format here comes from the animation itself.
  EXPECT_EQ(frame->picture.format(), QImage::Format_ARGB32);
  EXPECT_EQ(frame->imageFrame.size(), QSize(4, 4));
  // The composed screen shows the first frame, centred at (50 - 4) / 2 = 23.
  expectRegions(frame->screencopy, QRect(23, 23, 4, 4), kRed, kBlue);
}

// ---- failures -----------------------------------------------------------------

TEST_F(FrameComposerTest, ItemsThatGiveNoFrameFailCleanly) {
  const QByteArray png = encoded(solid(64, 48, kRed), "PNG");
  const QByteArray jpeg = encoded(solid(64, 48, kRed), "JPG");
  PackageBuilder builder;
  builder.items.push_back(item("definitely not a picture", ".PNG"));
  builder.items.push_back(item(png.left(png.size() / 2), ".PNG"));  // truncated
  builder.items.push_back(item(jpeg.left(40), ".JPG"));
  builder.items.push_back(item(QByteArray(), ".GIF"));
  // A header for 8 × 4 pixels with no palette, followed at once by the trailer. Its zero bytes
  // would end a plain C string early, hence the explicit length, which also leaves out the closing
  // null.
  static const char kNoFrames[] = "GIF89a\x08\x00\x04\x00\x00\x00\x00;";
  builder.items.push_back(item(QByteArray(kNoFrames, sizeof kNoFrames - 1), ".GIF"));
  builder.items.push_back(item("plain words", ".XYZ"));
  builder.items.push_back(item(png, ".PNG"));  // read from a file that is missing
  // The PNG is valid and small, but filling 1920 columns from a width of 1 scales the height to
  // 40000 × 1920 = 76.8 million rows. This has to be refused before such an image is allocated.
  builder.items.push_back(item(encoded(solid(1, 40000, kRed), "PNG"), ".PNG", kSizeFill));  // fills 1920 × 76.8 M
  load(builder);
  // The item's own bytes are a good PNG, so success here would mean that they were used as a
  // fallback for the missing file.
  package_->extraItems[6].ExternalFile = fixture_.path(QStringLiteral("gone.png"));
  FrameComposer composer(*package_, {});
  // The eight items have the indexes 0 to 7, so -1 and 8 test both sides of the range.
  for (int index : {0, 1, 2, 3, 4, 5, 6, 7, -1, 8}) {
    QString error;
    const auto frame = composer.compose(index, QSize(1920, 1080), solid(1920, 1080, kBlue), random_, &error);
    EXPECT_FALSE(frame) << index;
    EXPECT_FALSE(error.isEmpty()) << index;
    // The message must fit on one line as well as being present.
    EXPECT_FALSE(error.contains('\n')) << index;
  }
}

TEST_F(FrameComposerTest, ExternalFileReplacesThePackageBytes) {
  PackageBuilder builder;
  builder.items.push_back(item(encoded(solid(10, 10, kRed), "PNG"), ".PNG", kSizeStretch));
  load(builder);
  // Both pictures are valid and differ only in colour, so green on the screen proves which source
  // was read.
  package_->extraItems[0].ExternalFile = fixture_.writeFile("download.png", encoded(solid(10, 10, kGreen), "PNG"));
  FrameComposer composer(*package_, {});
  const auto frame = composer.compose(0, QSize(30, 20), solid(30, 20, kBlue), random_);
  ASSERT_TRUE(frame);
  expectRegions(frame->screencopy, QRect(0, 0, 30, 20), kGreen, kBlue);
}

TEST_F(FrameComposerTest, OverlaysDrawAfterTheBorderInOrder) {
  PackageBuilder builder;
  builder.items.push_back(item(encoded(solid(10, 10, kRed), "PNG"), ".PNG", kSizeNaturalCentred, kWhiteBorder));
  load(builder);
  FrameComposer composer(*package_, {});
  std::vector<QRgb> seen;
  for (QRgb mark : {qRgb(1, 1, 1), qRgb(2, 2, 2)}) {
    // mark is captured by value because the loop variable is gone when the overlay runs. seen is
    // captured by reference and must outlive the compose call.
    composer.addOverlay([&seen, mark](QImage& screen, const ComposedFrame& frame, int index) {
      EXPECT_EQ(index, 0);
      EXPECT_FALSE(frame.imageFrame.isNull());
      // Reads the pixel before writing it, so each overlay records what the step before it left
      // there.
      seen.push_back(screen.pixel(0, 0));
      screen.setPixel(0, 0, mark);
    });
  }
  // The picture lies at (20, 20), so its border of 20 reaches exactly to the edges of the 50 × 50
  // screen.
  const auto frame = composer.compose(0, QSize(50, 50), solid(50, 50, kBlue), random_);
  ASSERT_TRUE(frame);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], kBorderWhite);  // (0, 0) is the border's outermost outline
  EXPECT_EQ(seen[1], qRgb(1, 1, 1));
  EXPECT_EQ(frame->screencopy.pixel(0, 0), qRgb(2, 2, 2));
}

}  // namespace
