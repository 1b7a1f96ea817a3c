#include "fade.h"

#include "effect_table.h"
#include "frame_blend.h"

#include <algorithm>
#include <cmath>

namespace trans {

namespace {

int roundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// The frames of a transition share one size and format.

// The new frame at the master alpha over the old one.
void drawCrossfade(TransitionSurface& surface, int alpha) {
  blendFrame(surface.NewFrame.constBits(), surface.OldFrame.constBits(), surface.WorkFrame.bits(),
             surface.WorkFrame.bytesPerLine(), surface.FrameWidth, surface.FrameHeight, alpha);
}

// A frame at the master alpha over black.
void drawOverBlack(TransitionSurface& surface, const QImage& frame, int alpha) {
  fadeFrame(frame.constBits(), surface.WorkFrame.bits(), surface.WorkFrame.bytesPerLine(), surface.FrameWidth,
            surface.FrameHeight, alpha);
}

}  // namespace

FadeStep chooseFadeStep(int durationMs) {
  const double D = durationMs > 0 ? durationMs : durationForSpeed(10);
  FadeStep step;
  // For any positive D the search ends: d moves by a factor of 1.1 per round
  // and the window 10..25 is wider than that.
  do {
    if (step.d <= 25) {
      step.q *= 1.1;
    } else {
      step.q /= 1.1;
    }
    step.d = static_cast<int>(std::floor(D / (255 / step.q)));
  } while (step.d < 10 || step.d > 25);
  return step;
}

}  // namespace trans

namespace trans {

void drawFadeFrame(TransitionSurface& surface, int variant, double a) {
  const int level = roundEven(a);
  if (variant == 1) {
    drawCrossfade(surface, level);
  } else if (a >= 127) {
    drawOverBlack(surface, surface.NewFrame, std::clamp((level - 127) * 2, 0, 255));
  } else {
    drawOverBlack(surface, surface.OldFrame, std::clamp(255 - roundEven(2 * a), 0, 255));
  }
  // Every pixel is rewritten by the next step: nothing to restore.
  surface.DrewWorkFramePart(EdgeRect{0, 0, surface.FrameWidth, surface.FrameHeight}, true);
}

}  // namespace trans
