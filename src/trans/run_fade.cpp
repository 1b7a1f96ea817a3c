#include "fade_step.h"
#include "frame_blend.h"
#include "runners.h"

#include <algorithm>
#include <cmath>

namespace trans {

namespace {

int roundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// One step of "Crossfade": the new frame at the master alpha over the old one.
void drawCrossfade(TransitionSurface& surface, int alpha) {
  for (int y = 0; y < surface.FrameHeight; ++y) {
    const auto* over = reinterpret_cast<const quint32*>(surface.NewFrame.constScanLine(y));
    const auto* under = reinterpret_cast<const quint32*>(surface.OldFrame.constScanLine(y));
    blendRow(over, under, reinterpret_cast<quint32*>(surface.WorkFrame.scanLine(y)), surface.FrameWidth, alpha);
  }
}

// One step of "Fade To Black": a frame at the master alpha over black.
void drawOverBlack(TransitionSurface& surface, const QImage& frame, int alpha) {
  for (int y = 0; y < surface.FrameHeight; ++y) {
    const auto* over = reinterpret_cast<const quint32*>(frame.constScanLine(y));
    fadeRow(over, reinterpret_cast<quint32*>(surface.WorkFrame.scanLine(y)), surface.FrameWidth, alpha);
  }
}

}  // namespace

// Whole frames blended with a stepped alpha. The blend is computed straight
// into the frame being built rather than into Scratch and copied from there:
// a step then costs one pass over three frames plus the presentation.
void RunFade(TransitionSurface& surface, const TransitionEnvironment& environment, int variant) {
  if (variant != 1 && variant != 2) return;
  // The frames of the surface are opaque already: no alpha to set.
  const FadeStep step = chooseFadeStep(environment.durationMs());
  const bool toBlack = variant == 2;
  const EdgeRect whole{0, 0, surface.FrameWidth, surface.FrameHeight};
  double a = 1.0;
  while (a < 255 && !environment.stopRequested()) {
    const int level = roundEven(a);
    surface.BeginFrame(toBlack);
    if (surface.hardwarePath()) {
      // The hardware path shows the new frame through the mask at the step's alpha.
      surface.BeginMask();
      surface.EndMask(toBlack ? std::clamp((level - 127) * 2, 0, 255) : level);
      surface.SrcRect = surface.DstRect = whole;
      surface.DrawScratchPart();
    } else if (!toBlack) {
      drawCrossfade(surface, level);
      surface.DrewWorkFramePart(whole, true);
    } else {
      // The first half dims the old frame into black, the second raises the
      // new one out of it, each at twice the rate.
      if (a >= 127) {
        drawOverBlack(surface, surface.NewFrame, std::min((level - 127) * 2, 255));
      } else {
        drawOverBlack(surface, surface.OldFrame, 255 - roundEven(2 * a));
      }
      surface.DrewWorkFramePart(whole, true);
    }
    surface.PresentFrame();
    environment.sleep(std::min(step.d, 100));
    a += step.q;
  }
}

}  // namespace trans
