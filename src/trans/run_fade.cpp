#include "fade.h"
#include "runners.h"

#include <algorithm>
#include <cmath>

namespace trans {

// Whole frames blended with a stepped alpha. The blend is computed straight
// into the frame being built rather than into Scratch and copied from there:
// a step then costs one pass over three frames plus the presentation.
void RunFade(TransitionSurface& surface, const TransitionEnvironment& environment, int variant) {
  if (variant != 1 && variant != 2) return;
  // The frames of the surface are opaque already: no alpha to set.
  const FadeStep step = chooseFadeStep(environment.durationMs());
  const bool toBlack = variant == 2;
  double a = 1.0;
  while (a < 255 && !environment.stopRequested()) {
    surface.BeginFrame(toBlack);
    if (surface.hardwarePath()) {
      // The new frame through the mask at the step's alpha. (The first half
      // of fade to black, the old frame dimmed over black, needs a draw of
      // the screen with alpha that the surface does not offer yet.)
      const int level = static_cast<int>(std::nearbyint(a));
      surface.BeginMask();
      surface.EndMask(toBlack ? std::clamp((level - 127) * 2, 0, 255) : level);
      surface.SrcRect = surface.DstRect = EdgeRect{0, 0, surface.FrameWidth, surface.FrameHeight};
      surface.DrawScratchPart();
    } else {
      drawFadeFrame(surface, variant, a);
    }
    surface.PresentFrame();
    environment.sleep(std::min(step.d, 100));
    a += step.q;
  }
}

}  // namespace trans
