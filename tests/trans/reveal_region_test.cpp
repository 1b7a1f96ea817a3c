/*
 * Tests pixel regions built from rectangles, triangles, ellipses and rounded rectangles, and the
 * union, inversion and difference of such regions. Shapes are compared with point tests at each
 * pixel's centre; set operations mostly with areas and bounds worked out by hand. Right and bottom
 * edges are exclusive throughout, and whatever lies beyond the 40 × 30 frame is clipped away.
 */
#include "reveal_region.h"
#include "reveal_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace trans {
namespace {

using reveal_test::Expect;

const QSize kFrame(40, 30);

// Every pixel of the frame against an independent point test of its centre.
std::string regionFault(RevealRegion& region, const reveal_test::Classifier& expect) {
  for (int y = 0; y < region.frameHeight(); ++y) {
    for (int x = 0; x < region.frameWidth(); ++x) {
      const Expect e = expect(x, y);
      // A centre exactly on the outline may fall either way, so such pixels are not compared.
      if (e == Expect::Either) continue;
      if (region.contains(x, y) != (e == Expect::New)) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return {};
}

struct TriangleCase {
  int x1, y1, x2, y2, x3, y3;
};

TEST(RevealRegion, TrianglesHoldThePixelsWhoseCentresLieInside) {
  const TriangleCase cases[] = {
      {0, 0, 0, 30, 40, 0},      // half the frame, clockwise
      {0, 0, 40, 0, 0, 30},      // the same, counter-clockwise
      {20, 15, 3, -50, 90, 7},   // corners far outside the frame
      {-10, 29, 50, 29, 20, 1},  // a flat one
      {5, 5, 5, 5, 17, 23},      // degenerate: a line
      {7, 3, 7, 3, 7, 3},        // degenerate: a point
      {13, 2, 31, 27, 2, 19},
  };
  for (const TriangleCase& c : cases) {
    RevealRegion region = TriangleRegion(kFrame, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);
    EXPECT_EQ(regionFault(region, [&](int x, int y) { return reveal_test::triangleAt(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, x, y); }),
              "")
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " " << c.x3 << "," << c.y3;
  }
  // Two triangles sharing the diagonal tile the rectangle: no pixel twice, none missed.
  RevealRegion upper = TriangleRegion(kFrame, 0, 0, 40, 0, 0, 30);
  // Equal sums alone could hide one pixel counted twice and another missed; the area after the
  // union rules that out, since it counts a shared pixel once.
  RevealRegion lower = TriangleRegion(kFrame, 40, 0, 40, 30, 0, 30);
  EXPECT_EQ(upper.area() + lower.area(), 40 * 30);
  AddRegion(upper, lower);
  EXPECT_EQ(upper.area(), 40 * 30);
}

TEST(RevealRegion, RoundRectCornersAreReducedToTheRectangle) {
  // The largest corners give the inscribed ellipse, zero corners the rectangle.
  RevealRegion ellipse = EllipseRegion(kFrame, 4, 3, 35, 26);
  // Corners of 500 × 900 exceed the 31 × 23 rectangle and shrink to it, which leaves no straight
  // edge.
  RevealRegion bigCorners = RoundRect(kFrame, 4, 3, 35, 26, 500, 900);
  EXPECT_EQ(bigCorners.spans(), ellipse.spans());
  EXPECT_EQ(regionFault(ellipse, [](int x, int y) { return reveal_test::ellipseAt(4, 3, 35, 26, x, y); }), "");
  RevealRegion plain = RoundRect(kFrame, 35, 26, 4, 3, 0, 0);  // corners given in any order
  EXPECT_EQ(plain.spans(), RectRegion(kFrame, 4, 3, 35, 26).spans());
  EXPECT_EQ(plain.bounds(), (EdgeRect{4, 3, 35, 26}));

  // Corners 20 × 10: straight edges between quarter ellipses.
  RevealRegion rounded = RoundRect(kFrame, 0, 0, 40, 30, 20, 10);
  // The corner radii are 10 and 5. Pixel (0, 0) has its centre 0.95 and 0.9 radii from the corner
  // ellipse's centre, and 0.9025 + 0.81 is above 1, so it is outside.
  EXPECT_TRUE(rounded.contains(20, 0));
  EXPECT_TRUE(rounded.contains(0, 15));
  EXPECT_FALSE(rounded.contains(0, 0));
  EXPECT_FALSE(rounded.contains(39, 29));
  EXPECT_EQ(regionFault(rounded,
                        [](int x, int y) {
                          // Inside the rectangle, and inside the corner ellipse where a corner is.
                          const double cx = x < 10 ? 10 : (x >= 30 ? 30 : x + 0.5);
                          // Between the corners the ellipse's centre follows the pixel, so that
                          // axis adds no distance: at (20, 0) only the vertical 0.9 counts, and
                          // 0.81 is inside.
                          const double cy = y < 5 ? 5 : (y >= 25 ? 25 : y + 0.5);
                          return reveal_test::ellipseAt(cx - 10, cy - 5, cx + 10, cy + 5, x, y);
                        }),
            "");
}

TEST(RevealRegion, UnionMergesSpansAndInvertGivesTheRestOfTheFrame) {
  RevealRegion region(kFrame.width(), kFrame.height());
  region.addRect(2, 2, 10, 5);
  region.addRect(8, 3, 20, 4);   // overlaps the first
  region.addRect(20, 3, 25, 4);  // touches the second
  region.addRect(-100, 29, 100, 100);
  // The first rectangle gives 8 × 3 = 24. Row 3 grows from 2..10 to 2..25, adding 15, and the last
  // rectangle is clipped to the 40 pixels of row 29: 79 in all.
  EXPECT_EQ(region.area(), 8 * 3 + 15 + 40);
  EXPECT_EQ(region.bounds(), (EdgeRect{0, 2, 40, 30}));
  int row3 = 0;
  for (const RowSpan& span : region.spans()) row3 += span.y == 3 ? 1 : 0;
  EXPECT_EQ(row3, 1);  // one span: 2..25
  EXPECT_TRUE(region.contains(24, 3));
  EXPECT_FALSE(region.contains(25, 3));

  region.invert();
  EXPECT_EQ(region.area(), 40 * 30 - (8 * 3 + 15 + 40));
  EXPECT_TRUE(region.contains(0, 0));
  EXPECT_FALSE(region.contains(3, 3));
  // Row 29 was completely filled, so its inverse is empty and the bounds must shrink to end at 29.
  EXPECT_EQ(region.bounds(), (EdgeRect{0, 0, 40, 29}));

  RevealRegion empty(kFrame.width(), kFrame.height());
  empty.invert();
  EXPECT_EQ(empty.area(), 40 * 30);
}

TEST(RevealRegion, DifferenceLeavesWhatTheSecondRegionLacks) {
  RevealRegion from = RectRegion(kFrame, 0, 0, 40, 10);
  from.addRect(5, 20, 15, 21);
  RevealRegion without = RectRegion(kFrame, 10, 2, 20, 4);
  without.addRect(30, 5, 50, 6);
  // Covers all of row 20, so the 10 pixels added to the first region vanish and the bounds end at
  // row 10 again. Of 30..50 in row 5 only 10 columns lie in the frame.
  without.addRect(0, 20, 40, 21);
  RevealRegion difference;
  difference.assignDifference(from, without);
  EXPECT_EQ(difference.area(), 400 - 20 - 10);
  EXPECT_EQ(difference.bounds(), (EdgeRect{0, 0, 40, 10}));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      ASSERT_EQ(difference.contains(x, y), from.contains(x, y) && !without.contains(x, y)) << x << "," << y;
    }
  }
  RevealRegion none;
  none.assignDifference(without, without);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(none.bounds(), EdgeRect{});
}

TEST(RevealRegion, ShapesOutsideTheFrameOrHugeRevealNothingOrTheFrame) {
  EXPECT_TRUE(RectRegion(kFrame, 40, 0, 80, 30).isEmpty());
  EXPECT_TRUE(TriangleRegion(kFrame, -5, -5, -1, -9, -20, -3).isEmpty());
  EXPECT_TRUE(EllipseRegion(kFrame, 10, 10, 10, 20).isEmpty());
  EXPECT_TRUE(RoundRect(QSize(0, 0), 0, 0, 10, 10, 5, 5).isEmpty());
  // Products of such coordinates, around 10^16, do not fit in 32 bits; a wrapped edge test would
  // lose parts of the frame.
  EXPECT_EQ(TriangleRegion(kFrame, -100000000, -100000000, 100000000, -100000000, 0, 100000000).area(), 40 * 30);
  EXPECT_EQ(RoundRect(kFrame, -100000000, -100000000, 100000000, 100000000, 4, 4).area(), 40 * 30);
}

}  // namespace
}  // namespace trans
