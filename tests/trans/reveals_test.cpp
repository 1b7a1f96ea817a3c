// Box, ellipse and triangle reveals: frames at chosen moments against the
// geometry computed here, pixel centre by pixel centre.
#include "effect_table.h"
#include "reveal_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace trans {
namespace {

using namespace reveal_test;

const QSize k800(800, 600);

Expect inRect(int left, int top, int right, int bottom, int x, int y) {
  return x >= left && x < right && y >= top && y < bottom ? Expect::New : Expect::Old;
}

Expect invert(Expect e) { return e == Expect::New ? Expect::Old : (e == Expect::Old ? Expect::New : e); }

// Inside the rectangle (x1, y1)–(x2, y2) with corners rounded by quarter
// ellipses of cw × ch (reduced to the rectangle's size).
Expect inRoundRect(double x1, double y1, double x2, double y2, double cw, double ch, int x, int y) {
  const double px = x + 0.5;
  const double py = y + 0.5;
  if (px < x1 || px >= x2 || py < y1 || py >= y2) return Expect::Old;
  const double rx = std::min(cw, x2 - x1) / 2;
  const double ry = std::min(ch, y2 - y1) / 2;
  if (rx <= 0 || ry <= 0) return Expect::New;
  // The centre of the corner ellipse nearest the point, or the point itself off the corners.
  const double ex = px < x1 + rx ? x1 + rx : (px > x2 - rx ? x2 - rx : px);
  const double ey = py < y1 + ry ? y1 + ry : (py > y2 - ry ? y2 - ry : py);
  return ellipseAt(ex - rx, ey - ry, ex + rx, ey + ry, x, y);
}

struct MomentCase {
  const char* what;
  int effect;
  QSize size;
  int durationMs;
  int atMs;
  Classifier expect;
};

// 125 frames/s plus the 2 ms sleep: a frame every 10 ms, one at each moment asked.
TEST(Reveals, FramesAtTheDesignedMoments) {
  const MomentCase cases[] = {
      {"Box Out at 2 s", 69, k800, 4000, 2000, [](int x, int y) { return inRect(200, 150, 600, 450, x, y); }},
      {"Box In at half time", 70, k800, 4000, 2000,
       [](int x, int y) { return invert(inRect(200, 150, 600, 450, x, y)); }},
      // s = 0.375: the ellipse inscribed in (400 − 300, 300 − 225, 400 + 300, 300 + 225).
      {"Ellipse Out at p = 0.5", 71, k800, 4000, 2000, [](int x, int y) { return ellipseAt(100, 75, 700, 525, x, y); }},
      {"Ellipse In at p = 0.5", 72, k800, 4000, 2000,
       [](int x, int y) { return invert(ellipseAt(100, 75, 700, 525, x, y)); }},
      // m = 1: the bulge spans the frame; corners of W + 1 by H close from now on.
      {"Ellipse From Left at m = 1", 73, k800, 3000, 2000,
       [](int x, int y) { return inRoundRect(-801, 0, 801, 601, 801, 600, x, y); }},
      // m = 1.25: corners W1 − ceil(W1·0.25) = 600 wide (half the rate of the
      // other edges), H − ceil(H·0.25·2) = 300 high.
      {"Ellipse From Right at m = 1.25", 74, k800, 3000, 2500,
       [](int x, int y) { return inRoundRect(0, 0, 1602, 601, 600, 300, x, y); }},
      {"Ellipse From Up at m = 1.25", 75, k800, 3000, 2500,
       [](int x, int y) { return inRoundRect(0, -601, 801, 601, 400, 300, x, y); }},
      {"Diagonal Unfold From Up Left at p = 0.5", 77, k800, 4000, 2000,
       [](int x, int y) { return triangleAt(0, 0, 0, 600, 800, 0, x, y); }},
      {"Clock at p = 0.25", 83, k800, 4000, 1000, [](int x, int y) { return triangleAt(0, 0, 400, 300, 800, 0, x, y); }},
      // Top and right quarters, and the bottom edge from W down to W − ceil(0.4·W).
      {"Clock at p = 0.6", 83, k800, 4000, 2400,
       [](int x, int y) {
         return anyOf({triangleAt(0, 0, 400, 300, 800, 0, x, y), triangleAt(800, 0, 400, 300, 800, 600, x, y),
                       triangleAt(800, 600, 400, 300, 480, 600, x, y)});
       }},
      // s = 700, not beyond W = 800: one triangle.
      {"Quarter Clock To Bottom Right at p = 0.5", 88, k800, 4000, 2000,
       [](int x, int y) { return triangleAt(0, 0, 0, 600, 700, 0, x, y); }},
      // Legs of one grid spacing (100 × 60): the upper-left half of every cell.
      {"Triangles at p = 0.5", 87, QSize(600, 360), 4000, 2000,
       [](int x, int y) {
         Expect e = Expect::Old;
         for (int j = 0; j <= 6; ++j) {
           for (int k = 0; k <= 6; ++k) {
             e = anyOf({e, triangleAt(j * 100, k * 60, j * 100, k * 60 + 60, j * 100 + 100, k * 60, x, y)});
           }
         }
         return e;
       }},
      {"Diamond Out at p = 0.5", 93, k800, 4000, 2000,
       [](int x, int y) {
         return anyOf({triangleAt(400, 300, 400, 0, 0, 300, x, y), triangleAt(400, 300, 400, 0, 800, 300, x, y),
                       triangleAt(400, 300, 400, 600, 800, 300, x, y), triangleAt(400, 300, 400, 600, 0, 300, x, y)});
       }},
  };
  for (const MomentCase& c : cases) {
    const QImage shown = frameAt(c.effect, c.size, c.durationMs, 125, c.atMs);
    EXPECT_EQ(frameFault(shown, c.expect), "") << c.what;
  }
}

TEST(Reveals, DiagonalUnfoldHalfwayCoversHalfTheFrame) {
  const QImage shown = frameAt(77, k800, 4000, 125, 2000);
  const QImage newFrame = newPicture(k800);
  int64_t revealed = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) revealed += at(shown, x, y) == at(newFrame, x, y) ? 1 : 0;
  }
  EXPECT_NEAR(static_cast<double>(revealed), 800 * 600 / 2.0, 800);
}

TEST(Reveals, EllipseFromLeftFullyRevealsTheLeftEdgeFromTwoThirdsOn) {
  const QImage shown = frameAt(73, k800, 3000, 125, 2000);
  const QImage newFrame = newPicture(k800);
  for (int y = 0; y < 600; ++y) ASSERT_EQ(at(shown, 0, y), at(newFrame, 0, y)) << y;
  EXPECT_NE(at(shown, 799, 0), at(newFrame, 799, 0));  // the right corners still close
  EXPECT_NE(at(shown, 799, 599), at(newFrame, 799, 599));
}

// Step-driven: 256 steps whatever the time, the first delay spreading the
// duration over them; the wedges grow to reach beyond the frame.
TEST(Reveals, ChaosStarTakesExactly256Steps) {
  const std::vector<Shown> frames = framesOf(85, QSize(320, 240), 4000, 0);
  ASSERT_EQ(frames.size(), 257u);  // 256 steps and the final frame
  EXPECT_EQ(frames[1].elapsedMs - frames[0].elapsedMs, 15);
  EXPECT_GE(frames[255].elapsedMs, 3600);
  EXPECT_LE(frames[255].elapsedMs, 4000);
  // Step 1: r = 1/256, a = 1 rad: a wedge of a pixel or two around the centre.
  const int cx = 160;
  const int cy = 120;
  const double r = 1.0 / 256;
  const int x2 = cx + static_cast<int>(std::nearbyint(std::cos(1.0) * 240 * r));
  const int y2 = cy + static_cast<int>(std::nearbyint(std::sin(1.0) * 320 * r));
  const int x3 = cx + static_cast<int>(std::nearbyint(std::cos(1.0 + M_PI / 2) * 240 * r));
  const int y3 = cy + static_cast<int>(std::nearbyint(std::sin(1.0 + M_PI / 2) * 320 * r));
  EXPECT_EQ(frameFault(frames[0].screen, [&](int x, int y) { return triangleAt(cx, cy, x2, y2, x3, y3, x, y); }), "");
  // Longer steps stretch the run; shorter durations shrink the delay to nothing.
  const std::vector<Shown> quick = framesOf(85, QSize(320, 240), 1, 0);
  EXPECT_EQ(quick.size(), 257u);
  EXPECT_LE(quick.back().elapsedMs, 2);
}

}  // namespace
}  // namespace trans
