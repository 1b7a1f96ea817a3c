/*
 * Builds the slide pieces of a variant once, then steps a runner over them with the current time
 * until it returns false or a stop is requested.
 */
#include "runners.h"
#include "slide_pieces.h"
#include "slide_runner.h"

namespace trans {

void RunSlides(TransitionSurface& surface, const TransitionEnvironment& environment, int variant) {
  const SlidePieceSet pieces =
      slidePieces(variant, surface.FrameWidth, surface.FrameHeight, environment.durationMs());
  SlideRunner runner(surface, pieces, environment.now());
  for (;;) {
    const int64_t now = environment.now();
    if (!runner.frame(now) || environment.stopRequested()) break;
    environment.sleep(1);
  }
}

}  // namespace trans
