/*
 * Checks the effects that change a picture in place (grey scale, flips, alpha masks and colour
 * keys) and the outlines drawn around a picture on its screen. Small images with known pixels go
 * in, and the resulting colours, alpha and image format are compared with expected values. Grey
 * scale, flips and masks run from parameter tables, each with a PrintTo() that describes the row
 * in a failure message. Flips alone keep the opaque 32-bit format, whereas grey scale, masks and
 * colour keys end in ARGB32 so that alpha can be stored.
 */
#include "picture_effects.h"

#include <gtest/gtest.h>

#include <QImage>

#include <ostream>

using namespace slideshow;

namespace {

QImage filled(int width, int height, QRgb pixel, QImage::Format format = QImage::Format_ARGB32) {
  QImage image(width, height, format);
  image.fill(pixel);
  return image;
}

// ---- grey scale -------------------------------------------------------------

struct GreyCase {
  QRgb pixel;
  QRgb expected;
};

// Googletest finds this overload by argument-dependent lookup and prints the input pixel in hex
// instead of dumping the bytes of the struct.
void PrintTo(const GreyCase& c, std::ostream* os) { *os << std::hex << c.pixel; }

class GreyScaleTest : public ::testing::TestWithParam<GreyCase> {};

TEST_P(GreyScaleTest, WeighsBlueGreenRedAndKeepsAlpha) {
  QImage picture = filled(3, 2, GetParam().pixel);
  applyEffects(picture, kGreyScale);
  EXPECT_EQ(picture.format(), QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      EXPECT_EQ(picture.pixel(x, y), GetParam().expected) << std::hex << picture.pixel(x, y);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Weights, GreyScaleTest,
    ::testing::Values(GreyCase{qRgb(0, 0, 100), qRgb(30, 30, 30)},      // blue weighs 0.3
                      GreyCase{qRgb(0, 100, 0), qRgb(60, 60, 60)},      // green 0.6
                      GreyCase{qRgb(100, 0, 0), qRgb(10, 10, 10)},      // red 0.1
                      GreyCase{qRgb(255, 255, 255), qRgb(255, 255, 255)},
                      GreyCase{qRgb(0, 0, 5), qRgb(2, 2, 2)},           // 1.5: halves go to even
                      GreyCase{qRgb(0, 0, 15), qRgb(4, 4, 4)},          // 4.5
                      GreyCase{qRgb(7, 0, 0), qRgb(1, 1, 1)},           // 0.7
                      GreyCase{qRgba(0, 100, 0, 77), qRgba(60, 60, 60, 77)}));

// ---- flips ------------------------------------------------------------------

// A 3 × 2 picture whose pixels are all different: (x, y) has red 10 x + y.
QImage numbered(QImage::Format format) {
  QImage image(3, 2, format);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) image.setPixel(x, y, qRgb(10 * x + y, 0, 0));
  }
  return image;
}

struct FlipCase {
  int flags;
  bool horizontal;
  bool vertical;
};

void PrintTo(const FlipCase& c, std::ostream* os) { *os << "flags " << c.flags; }

class FlipTest : public ::testing::TestWithParam<FlipCase> {};

TEST_P(FlipTest, MirrorsAndKeepsTheOpaqueFormat) {
  const FlipCase& flip = GetParam();
  QImage picture = numbered(QImage::Format_RGB32);
  applyEffects(picture, flip.flags);
  ASSERT_EQ(picture.size(), QSize(3, 2));
  EXPECT_EQ(picture.format(), QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      // Finds the pixel that must have landed here: after a horizontal flip alone, (0, 1) holds
      // what was at (2, 1), which has red 21.
      const int sourceX = flip.horizontal ? 2 - x : x;
      const int sourceY = flip.vertical ? 1 - y : y;
      EXPECT_EQ(qRed(picture.pixel(x, y)), 10 * sourceX + sourceY) << "at " << x << "," << y;
    }
  }
}

// Flags 0 and kWhiteBorder both expect an unchanged picture. applyEffects() does not paint the
// border; drawWhiteBorder() does that separately on the screen image.
INSTANTIATE_TEST_SUITE_P(Flags, FlipTest,
                         ::testing::Values(FlipCase{0, false, false}, FlipCase{kFlipHorizontal, true, false},
                                           FlipCase{kFlipVertical, false, true},
                                           FlipCase{kFlipHorizontal | kFlipVertical, true, true},
                                           FlipCase{kWhiteBorder, false, false}));

TEST(PictureEffectsTest, FlipThenGreyOnAnIndexedPicture) {
  // Pictures arrive in any format; the effects work on 32-bit pixels.
  QImage picture = numbered(QImage::Format_RGB32).convertToFormat(QImage::Format_RGB888);
  applyEffects(picture, kFlipHorizontal | kGreyScale);
  EXPECT_EQ(picture.format(), QImage::Format_ARGB32);
  EXPECT_EQ(picture.pixel(0, 1), qRgb(2, 2, 2));  // red 21 from (2, 1) → grey 2.1
  // This pixel came from (0, 0), whose red is 0.
  EXPECT_EQ(picture.pixel(2, 0), qRgb(0, 0, 0));
}

// ---- mask -------------------------------------------------------------------

struct MaskCase {
  int pictureAlpha;
  bool makeOpaqueFirst;
  QRgb maskPixel;
  int expectedAlpha;
};

void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << "alpha " << c.pictureAlpha << (c.makeOpaqueFirst ? " opaque" : "") << " mask " << std::hex << c.maskPixel;
}

class MaskTest : public ::testing::TestWithParam<MaskCase> {};

// The new alpha is worked out in steps: the picture's alpha is first raised to 255 if asked, then
// the smaller of it and the mask's blue is taken, and a result above 250 becomes 255. So alpha 252
// under a white mask gives 252 and then 255, while 250 stays 250. ARGB32 is not premultiplied,
// which is why the colour 10, 20, 30 survives even at alpha 0.
TEST_P(MaskTest, AlphaIsTheSmallerOfAlphaAndMaskBlue) {
  const MaskCase& c = GetParam();
  QImage picture = filled(4, 3, qRgba(10, 20, 30, c.pictureAlpha));
  applyMask(picture, filled(4, 3, c.maskPixel, QImage::Format_RGB32), c.makeOpaqueFirst);
  ASSERT_EQ(picture.format(), QImage::Format_ARGB32);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(picture.pixel(x, y), qRgba(10, 20, 30, c.expectedAlpha));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, MaskTest,
    ::testing::Values(MaskCase{255, true, qRgb(128, 128, 128), 128},  // mid grey
                      MaskCase{255, true, qRgb(251, 251, 251), 255},  // above 250 counts as opaque
                      MaskCase{255, true, qRgb(250, 250, 250), 250},
                      MaskCase{255, true, qRgb(0, 0, 0), 0},
                      MaskCase{255, true, qRgb(255, 255, 40), 40},    // only the blue byte counts
                      MaskCase{0, true, qRgb(200, 200, 200), 200},    // opaque first
                      MaskCase{100, false, qRgb(200, 200, 200), 100}, // own alpha is smaller
                      MaskCase{252, false, qRgb(255, 255, 255), 255}));

TEST(PictureEffectsTest, MaskIsScaledToThePictureWithLinearFiltering) {
  QImage mask(2, 1, QImage::Format_RGB32);
  mask.setPixel(0, 0, qRgb(0, 0, 0));
  mask.setPixel(1, 0, qRgb(255, 255, 255));
  QImage picture = filled(16, 4, qRgb(9, 9, 9), QImage::Format_RGB32);
  applyMask(picture, mask, true);
  ASSERT_EQ(picture.size(), QSize(16, 4));
  EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(picture.pixel(15, 3)), 255);
  // In between the levels rise smoothly rather than jumping at the middle.
  bool sawMiddle = false;
  // Picking the nearest mask pixel would give eight columns of 0 followed by eight of 255. That
  // also never falls, so only a level strictly between 20 and 235 proves the filtering.
  for (int x = 1; x < 16; ++x) {
    EXPECT_GE(qAlpha(picture.pixel(x, 0)), qAlpha(picture.pixel(x - 1, 0)));
    const int alpha = qAlpha(picture.pixel(x, 0));
    sawMiddle = sawMiddle || (alpha > 20 && alpha < 235);
  }
  EXPECT_TRUE(sawMiddle);
}

TEST(PictureEffectsTest, MissingMaskActsAsAllBlack) {
  QImage picture = filled(5, 5, qRgb(200, 100, 50), QImage::Format_RGB32);
  // A null mask is accepted and clears the alpha throughout, while the colour bytes stay as they
  // were.
  applyMask(picture, QImage(), true);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(picture.pixel(x, y), qRgba(200, 100, 50, 0));
  }
}

// ---- colour key -------------------------------------------------------------

TEST(PictureEffectsTest, ColourKeyTurnsTheKeyColourIntoClearBackground) {
  QImage picture(3, 1, QImage::Format_RGB32);
  picture.setPixel(0, 0, qRgb(1, 2, 3));
  picture.setPixel(1, 0, qRgb(1, 2, 4));
  picture.setPixel(2, 0, qRgb(1, 2, 3));
  // The key has alpha 0 and the picture's pixels are opaque, so the match must ignore alpha. It is
  // exact otherwise: the middle pixel differs by one in blue and is left alone. Matching pixels
  // take the background's colour with alpha 0.
  applyColorKey(picture, qRgba(1, 2, 3, 0), qRgb(90, 80, 70));
  ASSERT_EQ(picture.format(), QImage::Format_ARGB32);
  EXPECT_EQ(picture.pixel(0, 0), qRgba(90, 80, 70, 0));
  EXPECT_EQ(picture.pixel(1, 0), qRgb(1, 2, 4));
  EXPECT_EQ(picture.pixel(2, 0), qRgba(90, 80, 70, 0));
}

// ---- outlines and the white border -------------------------------------------

TEST(PictureEffectsTest, WhiteBorderIsTwentyOutlinesAroundThePicture) {
  QImage screen = filled(100, 100, qRgb(0, 0, 0), QImage::Format_RGB32);
  const QRect picture(30, 30, 40, 40);  // columns and rows 30…69
  drawWhiteBorder(screen, picture);
  const QRect ring(10, 10, 80, 80);     // 20 pixels on every side
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      // The ring lies wholly outside the picture: columns and rows 10 to 29 and 70 to 89 turn
      // white, and the picture's own area keeps its pixels.
      const bool white = ring.contains(x, y) && !picture.contains(x, y);
      ASSERT_EQ(screen.pixel(x, y), white ? kBorderWhite : qRgb(0, 0, 0)) << "at " << x << "," << y;
    }
  }
}

TEST(PictureEffectsTest, OutlinesAreClippedToTheImage) {
  QImage image = filled(10, 8, 0, QImage::Format_ARGB32_Premultiplied);
  // The picture covers rows 2 to 4, so its border covers rows -18 to 1 and 5 to 24. In an image of
  // eight rows that leaves rows 0, 1 and 5 to 7 white. The left and right sides of the border fall
  // outside the image altogether.
  drawWhiteBorder(image, QRect(-50, 2, 200, 3));  // reaches far outside on every side
  drawOutline(image, QRect(3, 3, 0, 5), kBorderWhite);  // empty: nothing
  EXPECT_EQ(image.pixel(0, 0), kBorderWhite);
  EXPECT_EQ(image.pixel(9, 7), kBorderWhite);
  EXPECT_EQ(image.pixel(5, 3), 0u);  // the picture's rows stay clear
  drawOutline(image, QRect(2, 2, 1, 1), qRgb(1, 2, 3));  // a one-pixel outline is that pixel
  EXPECT_EQ(image.pixel(2, 2), qRgb(1, 2, 3));
}

}  // namespace
