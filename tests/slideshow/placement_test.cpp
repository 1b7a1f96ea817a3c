/*
 * Checks where placePicture() puts a picture on a screen in each size mode, and the rounding of
 * fitRect() and fillRect() beneath it. Fixed modes are compared with exact rectangles; random
 * modes are drawn repeatedly from a seeded source and checked against the range their offset may
 * take.
 */
#include "placement.h"

#include <gtest/gtest.h>

using namespace slideshow;

namespace {

// (left, top, right, bottom), right and bottom exclusive.
QRect edges(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

}  // namespace

// Fitting takes the smaller scale and filling the larger: for 800 × 600 these are 1.8, giving 1440
// × 1080 at left 240, and 2.4, giving 1920 × 1440 at top -180. Centring halves towards zero, so
// (800 - 1001) / 2 gives -100 and not -101.
TEST(Placement, FixedModes) {
  const struct {
    const char* what;
    int mode;
    QSize screen, picture;
    QRect expected;
  } cases[] = {
      {"fit, wide screen", kSizeFit, {1920, 1080}, {800, 600}, edges(240, 0, 1680, 1080)},
      {"fit, tall picture band", kSizeFit, {1920, 1080}, {1000, 200}, edges(0, 348, 1920, 732)},
      {"fill", kSizeFill, {1920, 1080}, {800, 600}, edges(0, -180, 1920, 1260)},
      {"fill, wide picture", kSizeFill, {1920, 1080}, {1000, 200}, edges(-1740, 0, 3660, 1080)},
      {"stretch", kSizeStretch, {1920, 1080}, {800, 600}, edges(0, 0, 1920, 1080)},
      {"natural centred", kSizeNaturalCentred, {1920, 1080}, {800, 600}, edges(560, 240, 1360, 840)},
      {"natural centred, too large", kSizeNaturalCentred, {800, 600}, {1001, 601}, edges(-100, 0, 901, 601)},
      {"fit-big at exactly the screen size", kSizeFitBigCentred, {1920, 1080}, {1920, 1080}, edges(0, 0, 1920, 1080)},
      {"fit-big one pixel wider", kSizeFitBigCentred, {1920, 1080}, {1921, 1080}, edges(0, 0, 1920, 1079)},
      {"fit-big small", kSizeFitBigCentred, {1920, 1080}, {100, 50}, edges(910, 515, 1010, 565)},
  };
  platform::Random random(1);
  for (const auto& c : cases) {
    EXPECT_EQ(placePicture(c.mode, c.screen, c.picture, random), c.expected) << c.what;
  }
}

TEST(Placement, FitAndFillRectangles) {
  EXPECT_EQ(fitRect(1920, 1080, 0, 0), edges(0, 0, 1920, 1080));  // a 0 × 0 picture: the whole screen
  EXPECT_EQ(fitRect(1920, 1080, 1921, 1080), edges(0, 0, 1920, 1079));
  // The height left over is 100 - 67 = 33, and half of it, rounded down, puts the top at 16.
  EXPECT_EQ(fitRect(100, 100, 3, 2), edges(0, 16, 100, 83));  // 66.67 rounds to 67
  EXPECT_EQ(fitRect(5, 10, 2, 1), edges(0, 4, 5, 6));  // 2.5 rounds to the even 2
  EXPECT_EQ(fillRect(100, 100, 3, 2), edges(-25, 0, 125, 100));  // 150 wide
}

// An offset is drawn from the difference between screen and picture, with the far end excluded:
// 1920 - 800 allows left 0 to 1119, and 800 - 1000 allows 0 down to -199.
TEST(Placement, RandomModesStayInTheirBands) {
  platform::Random random(7);
  for (int run = 0; run < 200; ++run) {
    const QRect small = placePicture(kSizeNaturalRandom, {1920, 1080}, {800, 600}, random);
    EXPECT_EQ(small.size(), QSize(800, 600));
    EXPECT_TRUE(small.left() >= 0 && small.left() < 1120 && small.top() >= 0 && small.top() < 480);

    const QRect large = placePicture(kSizeNaturalRandom, {800, 600}, {1000, 900}, random);
    EXPECT_EQ(large.size(), QSize(1000, 900));
    EXPECT_TRUE(large.left() <= 0 && large.left() > -200 && large.top() <= 0 && large.top() > -300);

    // Too large for mode 5: fitted (1200 × 1080 band inside 1920 × 1080), then moved within 2 × left.
    const QRect fitted = placePicture(kSizeFitBigRandom, {1920, 1080}, {4000, 3600}, random);
    EXPECT_EQ(fitted.size(), QSize(1200, 1080));
    EXPECT_TRUE(fitted.left() >= 0 && fitted.left() < 720 && fitted.top() == 0);

    // An unknown mode is fitted and then moved like a fitted picture: centred it would have left
    // 240, so the offset stays below 480.
    const QRect unknown = placePicture(9, {1920, 1080}, {800, 600}, random);
    EXPECT_EQ(unknown.size(), QSize(1440, 1080));
    EXPECT_TRUE(unknown.left() >= 0 && unknown.left() < 480);
  }
  // Random offsets replay with the same seed.
  platform::Random a(3), b(3);
  EXPECT_EQ(placePicture(kSizeNaturalRandom, {1920, 1080}, {80, 60}, a),
            placePicture(kSizeNaturalRandom, {1920, 1080}, {80, 60}, b));
}
