#include "reveal_frame.h"
#include "runners.h"

#include <algorithm>
#include <cmath>

namespace trans {

namespace {

constexpr int kFrameDelayMs = 2;
constexpr int kMaskSegments = 130;

// ceil, kept in a range where the shape arithmetic cannot overflow.
int ceilInt(double v) { return static_cast<int>(std::clamp(std::ceil(v), -1e8, 1e8)); }

// The software shape of a variant at progress p (m = 1.5·p): a rounded
// rectangle clipped to the frame, or for "Ellipse In" the frame outside it.
void softwareShape(RevealRegion& region, int variant, int W, int H, double p, double m) {
  const int cx = W / 2;
  const int cy = H / 2;
  const int W1 = W + 1;
  const int H1 = H + 1;
  const double late = m - 1;  // the second phase of the edge variants
  switch (variant) {
    case 1: {  // "Ellipse Out": half-axes grow to 0.75·W and 0.75·H
      const double s = 0.75 * p;
      region.addRoundRect(cx - ceilInt(W * s), cy - ceilInt(H * s), cx + ceilInt(W * s), cy + ceilInt(H * s), W, H);
      break;
    }
    case 2: {  // "Ellipse In": everything outside a shrinking ellipse
      // Past the end (a late frame) the ellipse is gone, not turned inside out.
      const double s = 0.75 * std::max(0.0, 1 - p);
      region.addRoundRect(cx - ceilInt(W * s), cy - ceilInt(H * s), cx + ceilInt(W * s), cy + ceilInt(H * s), W, H);
      region.invert();
      break;
    }
    case 3:  // "Ellipse From Left"
      if (m < 1) {
        region.addRoundRect(-ceilInt(W1 * m), 0, ceilInt(W1 * m), H1, W1, H);
      } else {
        region.addRoundRect(-W - 1, 0, W1, H1, std::max(0, W1 - ceilInt(W1 * late * 2)),
                            std::max(0, H - ceilInt(H * late * 2)));
      }
      break;
    case 4:  // "Ellipse From Right": its corner width shrinks at half the rate
      if (m < 1) {
        region.addRoundRect(W1 - ceilInt(W1 * m), 0, W1 + ceilInt(W1 * m), H1, W1, H);
      } else {
        region.addRoundRect(0, 0, 2 * W + 2, H1, std::max(0, W1 - ceilInt(W1 * late)),
                            std::max(0, H - ceilInt(H * late * 2)));
      }
      break;
    case 5:  // "Ellipse From Up"
      if (m < 1) {
        region.addRoundRect(0, -ceilInt(H1 * m), W1, ceilInt(H1 * m), W, H1);
      } else {
        region.addRoundRect(0, -H - 1, W1, H1, std::max(0, W - ceilInt(W * late * 2)),
                            std::max(0, H1 - ceilInt(H1 * late * 2)));
      }
      break;
    default:  // 6, "Ellipse From Bottom"
      if (m < 1) {
        region.addRoundRect(0, H1 - ceilInt(H1 * m), W1, H1 + ceilInt(H1 * m), W, H1);
      } else {
        region.addRoundRect(0, 0, W1, 2 * H + 2, std::max(0, W - ceilInt(W * late * 2)),
                            std::max(0, H1 - ceilInt(H1 * late * 2)));
      }
      break;
  }
}

struct Radii {
  double rx = 0;
  double ry = 0;
};

// The full-size radii of the hardware masks: ellipses through the frame's
// corners (variants 1, 2) or past its far edge (the edge variants).
Radii maskRadii(int variant, int W, int H) {
  const double w = W;
  const double h = H;
  Radii r;
  if (variant <= 2) {
    r.ry = 0.8 * h;
    r.rx = (w / 2) / std::sqrt(1 - (h / 2) * (h / 2) / (r.ry * r.ry));
  } else if (variant <= 4) {
    r.rx = 2 * w;
    r.ry = (h / 2) / std::sqrt(1 - w * w / (r.rx * r.rx));
  } else {
    r.ry = 2 * h;
    r.rx = (w / 2) / std::sqrt(1 - h * h / (r.ry * r.ry));
  }
  if (!std::isfinite(r.rx)) r.rx = 0;
  if (!std::isfinite(r.ry)) r.ry = 0;
  return r;
}

void hardwareShape(RevealFrame& frame, int variant, int W, int H, double p, const Radii& r) {
  switch (variant) {
    case 1:
      frame.maskEllipse(W / 2.0, H / 2.0, r.rx * p, r.ry * p, kMaskSegments, false);
      break;
    case 2:
      frame.maskEllipse(W / 2.0, H / 2.0, r.rx * std::max(0.0, 1 - p), r.ry * std::max(0.0, 1 - p), kMaskSegments, true);
      break;
    case 3:
      frame.maskEllipse(0, H / 2.0, r.rx * p, r.ry, kMaskSegments, false);
      break;
    case 4:
      frame.maskEllipse(W, H / 2.0, r.rx * p, r.ry, kMaskSegments, false);
      break;
    case 5:
      frame.maskEllipse(W / 2.0, 0, r.rx, r.ry * p, kMaskSegments, false);
      break;
    default:
      frame.maskEllipse(W / 2.0, H, r.rx, r.ry * p, kMaskSegments, false);
      break;
  }
}

}  // namespace

void RunEllipses(TransitionSurface& surface, const TransitionEnvironment& environment, int variant) {
  if (variant < 1 || variant > 6) return;
  const int W = surface.FrameWidth;
  const int H = surface.FrameHeight;
  const double D = std::max(environment.durationMs(), 1);
  RevealFrame frame(surface);
  frame.start();
  const Radii radii = maskRadii(variant, W, H);
  const int64_t start = environment.now();
  double p = 0;
  while (!environment.stopRequested() && p < 1) {
    frame.begin();
    const auto elapsed = static_cast<double>(environment.now() - start);
    p = elapsed / D;
    const double m = 1.5 * elapsed / D;  // exactly 1 at two thirds of the duration
    if (frame.hardware()) {
      hardwareShape(frame, variant, W, H, p, radii);
    } else {
      softwareShape(frame.region(), variant, W, H, p, m);
    }
    frame.show();
    environment.sleep(kFrameDelayMs);
  }
}

}  // namespace trans
