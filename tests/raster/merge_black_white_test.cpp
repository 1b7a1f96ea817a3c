/*
 * Checks MergeBlackWhite, which recovers colour and alpha from two renderings of the same drawing,
 * one over black and one over white. Drawn at alpha a, a channel comes out 255 − a higher over
 * white than over black, and the merge reads alpha back from that gap. Single pixels with worked
 * results come first, then a round trip through QPainter, then mismatched sizes and a target in
 * another format.
 */
#include "merge_black_white.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <ostream>

using namespace slideshow;

namespace {

QImage pixel(QRgb value) {
  QImage image(1, 1, QImage::Format_RGB32);
  image.setPixel(0, 0, value);
  return image;
}

struct MergeCase {
  const char* name;
  QRgb overBlack;
  QRgb overWhite;
  QRgb expected;  // straight ARGB
};

std::ostream& operator<<(std::ostream& out, const MergeCase& c) { return out << c.name; }

class MergeBlackWhitePixelTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeBlackWhitePixelTest, GivesColourAndAlpha) {
  const MergeCase& c = GetParam();
  QImage target(1, 1, QImage::Format_ARGB32);
  // This fill equals none of the expected results, so a pixel the merge left alone would fail.
  target.fill(0x12345678u);
  MergeBlackWhite(target, pixel(c.overBlack), pixel(c.overWhite));
  EXPECT_EQ(target.format(), QImage::Format_ARGB32);
  EXPECT_EQ(target.pixel(0, 0), c.expected) << std::hex << target.pixel(0, 0);
}

// Expected channels are cut, not rounded: 64 × 255 ÷ 128 = 127.5 gives 127. Tests are named by
// index because the case names hold blanks and punctuation, which GoogleTest does not allow in
// test names.
INSTANTIATE_TEST_SUITE_P(
    Pixels, MergeBlackWhitePixelTest,
    ::testing::Values(
        MergeCase{"nothing drawn: black over black, white over white", 0xFF000000u, 0xFFFFFFFFu, 0x00000000u},
        MergeCase{"equal in both renderings: that colour, opaque", 0xFF336699u, 0xFF336699u, 0xFF336699u},
        // alpha 255 − (191 − 64) = 128; each channel × 255 ÷ 128.
        MergeCase{"half covered", qRgb(64, 32, 16), qRgb(191, 159, 143), qRgba(127, 63, 31, 128)},
        MergeCase{"darker over white than over black is opaque", qRgb(200, 10, 20), qRgb(100, 10, 20),
                  qRgb(200, 10, 20)},
        // alpha 127 from red; blue 200 × 255 ÷ 127 would pass 255.
        MergeCase{"a blue-only difference is held at 255", qRgb(0, 0, 200), qRgb(128, 0, 200),
                  qRgba(0, 0, 255, 127)}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(MergeBlackWhiteTest, RecoversWhatWasDrawnOverBothBackgrounds) {
  // A colour at several alphas, drawn over black and over white as any
  // renderer would, comes back within rounding.
  const int alphas[] = {1, 37, 100, 128, 200, 254, 255};
  const QRgb colour = qRgb(200, 100, 50);
  QImage overBlack(7, 1, QImage::Format_RGB32), overWhite(7, 1, QImage::Format_RGB32);
  overBlack.fill(0xFF000000u);
  overWhite.fill(0xFFFFFFFFu);
  for (QImage* image : {&overBlack, &overWhite}) {
    QPainter painter(image);
    // Red 200 at alpha 100 gives about 78 over black and 233 over white: alpha 255 − 155 = 100,
    // red 78 × 255 ÷ 100 = 198.
    for (int i = 0; i < 7; ++i) painter.fillRect(i, 0, 1, 1, QColor(200, 100, 50, alphas[i]));
  }
  QImage merged(7, 1, QImage::Format_ARGB32);
  MergeBlackWhite(merged, overBlack, overWhite);
  for (int i = 0; i < 7; ++i) {
    const QRgb got = merged.pixel(i, 0);
    EXPECT_NEAR(qAlpha(got), alphas[i], 1) << i;
    // Colour precision falls with alpha: one step of the rendering is 255 ÷ alpha steps here.
    const int slack = 2 + 255 / alphas[i];
    // Slack runs from 3 at alpha 255 to 257 at alpha 1, where no channel can miss and the alpha
    // check alone decides.
    EXPECT_NEAR(qRed(got), qRed(colour), slack) << i;
    EXPECT_NEAR(qGreen(got), qGreen(colour), slack) << i;
    EXPECT_NEAR(qBlue(got), qBlue(colour), slack) << i;
  }
}

TEST(MergeBlackWhiteTest, WorksOverTheSmallestOfTheThreeAndLeavesTheRest) {
  QImage target(3, 3, QImage::Format_ARGB32);
  target.fill(0x12345678u);
  // The common area is 2 columns (from overBlack) by 1 row (from overWhite); the other seven
  // target pixels keep their fill.
  QImage overBlack(2, 3, QImage::Format_RGB32), overWhite(3, 1, QImage::Format_RGB32);
  overBlack.fill(0xFF102030u);
  overWhite.fill(0xFF102030u);
  MergeBlackWhite(target, overBlack, overWhite);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(target.pixel(x, y), (x < 2 && y < 1) ? 0xFF102030u : 0x12345678u) << x << "," << y;
    }
  }
}

TEST(MergeBlackWhiteTest, TargetOfAnotherFormatBecomesStraightArgb) {
  // RGB32 cannot store the alpha 0 expected here, so the merge has to change the target's format
  // itself.
  QImage target(1, 1, QImage::Format_RGB32);
  MergeBlackWhite(target, pixel(0xFF000000u), pixel(0xFFFFFFFFu));
  EXPECT_EQ(target.format(), QImage::Format_ARGB32);
  EXPECT_EQ(target.pixel(0, 0), 0x00000000u);
}

}  // namespace
