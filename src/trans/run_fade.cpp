#include "blend_pacer.h"
#include "fade.h"
#include "runners.h"

#include <algorithm>
#include <cmath>

namespace trans {

namespace {

// Waiting for the screen to take a frame: short looks, so that the frame
// held for a refresh goes out at it.
constexpr int kPollMs = 1;

}  // namespace

// Whole frames blended with a stepped alpha. The blend is computed straight
// into the frame being built rather than into Scratch and copied from there:
// a step then costs one pass over three frames plus the presentation.
//
// The alpha follows the clock: the step shown is the one due at the time
// elapsed since the start (one every d ms), so a blend slower than a step
// skips steps and the fade still ends on time. A step the screen would not
// show (a second one in the same refresh) is not blended.
void RunFade(TransitionSurface& surface, const TransitionEnvironment& environment, int variant) {
  if (variant != 1 && variant != 2) return;
  // The frames of the surface are opaque already: no alpha to set.
  const FadeStep step = chooseFadeStep(environment.durationMs());
  const bool toBlack = variant == 2;
  const int64_t start = environment.now();
  BlendPacer pacer(environment);
  int64_t drawn = -1;  // the step blended last
  while (!environment.stopRequested()) {
    const int64_t k = std::max<int64_t>(environment.now() - start, 0) / step.d;
    const double a = 1.0 + step.q * static_cast<double>(k);
    if (a >= 255) break;
    if (k == drawn) {
      // Until the next step is due.
      environment.sleep(static_cast<int>(start + (k + 1) * step.d - environment.now()));
      continue;
    }
    if (!pacer.drawNow(surface)) {
      environment.sleep(kPollMs);
      continue;
    }
    pacer.frameBegins();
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
    pacer.frameEnds();
    drawn = k;
  }
}

}  // namespace trans
