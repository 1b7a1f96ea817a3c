#include "reveal_frame.h"
#include "runners.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trans {

namespace {

constexpr int kTimedFrameDelayMs = 2;
constexpr int kChaosSteps = 256;

// ceil, kept in a range where the triangle arithmetic cannot overflow.
int ceilInt(double v) { return static_cast<int>(std::clamp(std::ceil(v), -1e8, 1e8)); }
int roundInt(double v) { return static_cast<int>(std::clamp(std::nearbyint(v), -1e8, 1e8)); }

struct Point {
  int x;
  int y;
};

// Collects the triangles of one frame; T(a, b, c) as the shape tables write it.
struct Triangles {
  RevealFrame& frame;
  void operator()(Point a, Point b, Point c) const { frame.triangle(a.x, a.y, b.x, b.y, c.x, c.y); }
};

// The time-driven shapes of variants 1–8 and 10–19 at progress p.
void timedShape(const Triangles& T, int variant, int W, int H, double p) {
  const int cx = W / 2;
  const int cy = H / 2;
  const Point c{cx, cy};
  const Point tl{0, 0};
  const Point tr{W, 0};
  const Point br{W, H};
  const Point bl{0, H};
  const int wp = ceilInt(W * p);
  const int hp = ceilInt(H * p);
  const int s = ceilInt((W + H) * p);
  const int beyondW = ceilInt((W + H) * p - W);
  const int beyondH = ceilInt((W + H) * p - H);
  switch (variant) {
    case 1:  // "Diagonal Unfold From Up Left": legs 2W × 2H at the end
      T(tl, {0, ceilInt(2 * H * p)}, {ceilInt(2 * W * p), 0});
      break;
    case 2:
      T(tr, {W, ceilInt(2 * H * p)}, {W - ceilInt(2 * W * p), 0});
      break;
    case 3:
      T(br, {W, H - ceilInt(2 * H * p)}, {W - ceilInt(2 * W * p), H});
      break;
    case 4:
      T(bl, {0, H - ceilInt(2 * H * p)}, {ceilInt(2 * W * p), H});
      break;
    case 5:  // "Propeller Clockwise": four blades pinned to the corners
      T(tl, c, {wp, 0});
      T(bl, c, {0, H - hp});
      T(br, c, {W - wp, H});
      T(tr, c, {W, hp});
      break;
    case 6:
      T(tr, c, {W - wp, 0});
      T(tl, c, {0, hp});
      T(bl, c, {wp, H});
      T(br, c, {W, H - hp});
      break;
    case 7:  // "Clock": one edge of the perimeter per quarter
      if (p <= 0.25) {
        T(tl, c, {ceilInt(4 * W * p), 0});
      } else if (p <= 0.5) {
        T(tl, c, tr);
        T(tr, c, {W, ceilInt(4 * H * (p - 0.25))});
      } else if (p <= 0.75) {
        T(tr, c, br);
        T(br, c, {W - ceilInt(4 * W * (p - 0.5)), H});
      } else {
        T(br, c, bl);
        T(bl, c, {0, H - ceilInt(4 * H * (p - 0.75))});
      }
      break;
    case 8:
      if (p <= 0.25) {
        T(tl, c, {0, ceilInt(4 * H * p)});
      } else if (p <= 0.5) {
        T(tl, c, bl);
        T(bl, c, {ceilInt(4 * W * (p - 0.25)), H});
      } else if (p <= 0.75) {
        T(bl, c, br);
        T(br, c, {W, H - ceilInt(4 * H * (p - 0.5))});
      } else {
        T(br, c, tr);
        T(tr, c, {W - ceilInt(4 * W * (p - 0.75)), 0});
      }
      break;
    case 10:  // "Window Washer"
      T(tl, bl, {wp, H - hp});
      T(br, tr, {W - wp, hp});
      break;
    case 11:  // "Triangles": a 7 × 7 grid, legs a third of the frame at the end
      for (int j = 0; j <= 6; ++j) {
        for (int k = 0; k <= 6; ++k) {
          const int x = j * W / 6;
          const int y = k * H / 6;
          T({x, y}, {x, y + ceilInt(H * p / 3)}, {x + ceilInt(W * p / 3), y});
        }
      }
      break;
    case 12:  // "Quarter Clock To Bottom Right"
      if (s > W) {
        T(tl, bl, tr);
        T(tr, bl, {W, beyondW});
      } else {
        T(tl, bl, {s, 0});
      }
      break;
    case 13:
      if (s > H) {
        T(bl, br, tr);
        T(tr, bl, {W - beyondH, 0});
      } else {
        T(br, bl, {W, H - s});
      }
      break;
    case 14:
      if (s > W) {
        T(br, tr, bl);
        T(bl, tr, {0, H - beyondW});
      } else {
        T(br, tr, {W - s, H});
      }
      break;
    case 15:
      if (s > H) {
        T(tr, tl, bl);
        T(bl, tr, {beyondH, H});
      } else {
        T(tl, tr, {0, s});
      }
      break;
    case 16:  // "Diamond In"
      T(tl, {0, hp}, {wp, 0});
      T(tr, {W, hp}, {W - wp, 0});
      T(br, {W, H - hp}, {W - wp, H});
      T(bl, {0, H - hp}, {wp, H});
      break;
    case 17:  // "Diamond Out"
      T(c, {cx, cy - hp}, {cx - wp, cy});
      T(c, {cx, cy - hp}, {cx + wp, cy});
      T(c, {cx, cy + hp}, {cx + wp, cy});
      T(c, {cx, cy + hp}, {cx - wp, cy});
      break;
    case 18:
      T(tl, {0, hp}, {wp, 0});
      T(br, {W, H - hp}, {W - wp, H});
      break;
    default:  // 19
      T(tr, {W, hp}, {W - wp, 0});
      T(bl, {0, H - hp}, {wp, H});
      break;
  }
}

// Step i (1..256) of "Chaos Star": a right-angled wedge from the centre,
// turned by one radian against the previous one and growing with i.
void chaosWedge(const Triangles& T, int W, int H, int i) {
  const int cx = W / 2;
  const int cy = H / 2;
  const double r = static_cast<double>(i) / kChaosSteps;
  const double a = i;
  const double turned = a + std::numbers::pi / 2;
  T({cx, cy}, {cx + roundInt(std::cos(a) * H * r), cy + roundInt(std::sin(a) * W * r)},
    {cx + roundInt(std::cos(turned) * H * r), cy + roundInt(std::sin(turned) * W * r)});
}

}  // namespace

void RunShapes(TransitionSurface& surface, const TransitionEnvironment& environment, int variant) {
  if (variant < 1 || variant > 19) return;
  const int W = surface.FrameWidth;
  const int H = surface.FrameHeight;
  const int D = std::max(environment.durationMs(), 1);
  RevealFrame frame(surface);
  frame.start();
  const Triangles T{frame};
  double p = 0;
  int i = 0;  // steps of "Chaos Star"
  int J = kTimedFrameDelayMs;
  const int64_t start = environment.now();
  while (!environment.stopRequested() && p < 1) {
    frame.begin();
    p = static_cast<double>(environment.now() - start) / D;
    if (variant == 9) {
      // The remaining time spread over the remaining steps; 256 steps in all.
      J = i < kChaosSteps ? static_cast<int>(std::clamp(std::floor(D * (1 - p) / (kChaosSteps - i)), -1.0, 1e6))
                          : kTimedFrameDelayMs;
      ++i;
      p = static_cast<double>(i) / kChaosSteps;
      chaosWedge(T, W, H, i);
    } else {
      timedShape(T, variant, W, H, p);
    }
    frame.show();
    if (J > 0) environment.sleep(std::min(J, 100));
  }
}

}  // namespace trans
