#include "effect_frames.h"
#include "offline_transition.h"
#include "runners.h"
#include "zoom.h"

#include <gtest/gtest.h>

namespace trans {
namespace {

using namespace testing;

TEST(TZoom, DestinationGrowsLinearlyAndStopsAtTheEnd) {
  TZoom zoom;
  // Source (0, 0, 100, 80) from the point (50, 40) to (0, 0) size (100, 80) in 1000 ms.
  zoom.Init(50, 40, EdgeRect{0, 0, 100, 80}, 80, 100, 0, 0, 1000, 0, 0, 2000);
  EXPECT_TRUE(zoom.Step(2000));
  EXPECT_EQ(zoom.DstRect, (EdgeRect{50, 40, 50, 40}));  // empty: draws nothing
  EXPECT_TRUE(zoom.Step(2250));
  EXPECT_EQ(zoom.DstRect, (EdgeRect{38, 30, 62, 50}));  // 37.5 and 62.5 round to even
  EXPECT_EQ(zoom.SrcRect, (EdgeRect{0, 0, 100, 80}));
  EXPECT_TRUE(zoom.Step(2999));
  // From the end on the rectangles stay: the final place is the driver's final frame.
  EXPECT_FALSE(zoom.Step(3000));
  EXPECT_EQ(zoom.DstRect, (EdgeRect{0, 0, 100, 80}));
  EXPECT_FALSE(zoom.Step(1999));  // before the start
  EXPECT_EQ(zoom.LastTime, 1999);
  TZoom none;  // no duration: never moves, no division
  none.Init(0, 0, EdgeRect{0, 0, 10, 10}, 10, 10, 0, 0, 0, 0, 0, 0);
  EXPECT_FALSE(none.Step(0));
  EXPECT_TRUE(none.DstRect.isZero());
}

// The new picture's rectangle `source` reduced to half in each direction
// named: each pixel the rounded mean of the 2 × 2 (or 2 × 1, 1 × 2) pixels
// under it. Placed at (x, y) over `screen`.
void drawHalved(QImage& screen, const QImage& picture, const EdgeRect& source, int x, int y, bool acrossHalved,
                bool downHalved) {
  const int w = acrossHalved ? source.width() / 2 : source.width();
  const int h = downHalved ? source.height() / 2 : source.height();
  const int sx = acrossHalved ? 2 : 1, sy = downHalved ? 2 : 1;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < sy; ++dy) {
        for (int dx = 0; dx < sx; ++dx) {
          const QRgb p = at(picture, source.left + i * sx + dx, source.top + j * sy + dy);
          r += qRed(p), g += qGreen(p), b += qBlue(p);
        }
      }
      const int n = sx * sy;
      screen.setPixel(x + i, y + j, qRgb((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n));
    }
  }
}

struct HalfwayCase {
  int variant;
  std::function<void(QImage& screen, const QImage& newFrame)> draw;  // on the old 1000 × 800 frame
};

// At half time every destination is half way between its start and its
// place; sizes halve, so each shown pixel is the mean of 2 or 4 pixels.
TEST(Zooms, HalfwayFramesShowTheSourceScaledIntoTheGrowingRectangle) {
  const QSize size(1000, 800);
  const HalfwayCase cases[] = {
      // "Zoom In": the whole new frame scaled by 0.5 in (250, 200, 750, 600).
      {1, [](QImage& s, const QImage& n) { drawHalved(s, n, {0, 0, 1000, 800}, 250, 200, true, true); }},
      {5, [](QImage& s, const QImage& n) { drawHalved(s, n, {0, 0, 1000, 800}, 500, 400, true, true); }},
      // "Zoom From Left": (0, 0, 500, 800), squeezed across only.
      {6, [](QImage& s, const QImage& n) { drawHalved(s, n, {0, 0, 1000, 800}, 0, 0, true, false); }},
      {9, [](QImage& s, const QImage& n) { drawHalved(s, n, {0, 0, 1000, 800}, 0, 400, false, true); }},
      // "Zoom Door Close Horizontal": each half 250 wide at its own edge.
      {10,
       [](QImage& s, const QImage& n) {
         drawHalved(s, n, {0, 0, 500, 800}, 0, 0, true, false);
         drawHalved(s, n, {500, 0, 1000, 800}, 750, 0, true, false);
       }},
      // "Quattro Zoom In": the top-left quarter in (125, 100, 375, 300), the others alike.
      {12,
       [](QImage& s, const QImage& n) {
         drawHalved(s, n, {0, 0, 500, 400}, 125, 100, true, true);
         drawHalved(s, n, {500, 0, 1000, 400}, 625, 100, true, true);
         drawHalved(s, n, {0, 400, 500, 800}, 125, 500, true, true);
         drawHalved(s, n, {500, 400, 1000, 800}, 625, 500, true, true);
       }},
  };
  const QImage oldFrame = oldPicture(size);
  const QImage newFrame = newPicture(size);
  for (const HalfwayCase& c : cases) {
    // 249 ms per frame and the 1 ms sleep: frames at 0, 250, 500 and 750 ms.
    const std::vector<Shown> frames = runAlone(RunZooms, c.variant, oldFrame, newFrame, 1000, 249);
    ASSERT_EQ(frames.size(), 4u) << c.variant;
    QImage expected = oldFrame.copy();
    c.draw(expected, newFrame);
    EXPECT_SAME_FRAME(frameAt(frames, 500), expected) << "variant " << c.variant;
  }
}

// With an odd width both halves end W ÷ 2 wide: the right one starts at the
// border and ends a column short of it, so from half time on the last
// column shows the old picture again until the final frame.
TEST(Zooms, DoorCloseHorizontalWithAnOddWidthLeavesTheLastColumnToTheFinalFrame) {
  const QSize size(101, 20);
  const QImage oldFrame = oldPicture(size);
  const QImage newFrame = newPicture(size);
  const std::vector<Shown> frames = runAlone(RunZooms, 10, oldFrame, newFrame, 1000, 9);
  ASSERT_GT(frames.size(), 50u);
  for (const Shown& shown : frames) {
    // The right edge is at 101 − q: the last column is covered while q < 0.5.
    const bool covered = shown.elapsedMs > 0 && shown.elapsedMs < 500;
    for (int y = 0; y < size.height(); ++y) {
      ASSERT_EQ(at(shown.frame, 100, y) != at(oldFrame, 100, y), covered) << shown.elapsedMs << " ms";
    }
  }
  // The last frame before the end: both halves all but in place, the seam at 50.
  const Shown& last = frames.back();
  EXPECT_GE(last.elapsedMs, 990);
  for (int y = 0; y < size.height(); ++y) {
    EXPECT_EQ(at(last.frame, 0, y), at(newFrame, 0, y));
    EXPECT_EQ(at(last.frame, 49, y), at(newFrame, 49, y));
  }
  OfflineTransition transition(oldFrame, newFrame, {112, 1000, 100, 1});
  EXPECT_SAME_FRAME(transition.run(), newFrame);
}

// Each frame shows the new picture in the growing rectangle and the old one
// around it: what a smaller rectangle covered before is restored, never left
// behind.
TEST(Zooms, OldPictureAroundTheRectangleInEveryFrame) {
  const int W = 120, H = 90;
  const QImage oldFrame = oldPicture(QSize(W, H));
  const QImage newFrame = newPicture(QSize(W, H));
  // The start rectangle (x, y, w, h) of the whole-frame zooms 1 to 9.
  const double from[9][4] = {{60, 45, 0, 0}, {0, 0, 0, 0}, {W, 0, 0, 0}, {0, H, 0, 0}, {W, H, 0, 0},
                             {0, 0, 0, H},   {0, 0, W, 0}, {W, 0, 0, H}, {0, H, W, 0}};
  for (int variant = 1; variant <= 9; ++variant) {
    const double* f = from[variant - 1];
    const std::vector<Shown> frames = runAlone(RunZooms, variant, oldFrame, newFrame, 1000, 19);
    ASSERT_GE(frames.size(), 40u) << variant;
    std::string fault;
    for (const Shown& shown : frames) {
      const double q = shown.elapsedMs / 1000.0;
      const auto edge = [](double v) { return static_cast<int>(std::nearbyint(v)); };
      const double x = f[0] + (0 - f[0]) * q, y = f[1] + (0 - f[1]) * q;
      const EdgeRect r{edge(x), edge(y), edge(x + f[2] + (W - f[2]) * q), edge(y + f[3] + (H - f[3]) * q)};
      for (int py = 0; py < H && fault.empty(); ++py) {
        for (int px = 0; px < W; ++px) {
          const bool inside = px >= r.left && px < r.right && py >= r.top && py < r.bottom;
          // Old and new differ in blue by more than any blend of neighbours moves it.
          if (inside == (at(shown.frame, px, py) == at(oldFrame, px, py))) {
            fault = std::string(inside ? "old picture inside" : "not the old picture outside") + " the rectangle at (" +
                    std::to_string(px) + ", " + std::to_string(py) + ")";
            break;
          }
        }
      }
      if (!fault.empty()) {
        fault += " at " + std::to_string(shown.elapsedMs) + " ms";
        break;
      }
    }
    EXPECT_TRUE(fault.empty()) << "variant " << variant << ": " << fault;
  }
}

}  // namespace
}  // namespace trans
