#include "transition_execute.h"

#include "effect_table.h"
#include "runners.h"

namespace trans {

namespace {

void drawWholeNewFrame(TransitionSurface& surface) {
  surface.BeginFrame();
  surface.SrcRect = surface.DstRect = EdgeRect{0, 0, surface.FrameWidth, surface.FrameHeight};
  surface.DrawNewPart();
  surface.PresentFrame();
}

void runEffect(const RunnerChoice& choice, TransitionSurface& surface, const TransitionEnvironment& environment) {
  switch (choice.runner) {
    case Runner::Slides:
      RunSlides(surface, environment, choice.variant);
      break;
    case Runner::Wipes:
      RunWipes(surface, environment, choice.variant);
      break;
    case Runner::LineDrop:
      RunLineDrop(surface, environment, choice.variant);
      break;
    default:
      // The families without a runner yet end at once; the final frame follows.
      break;
  }
}

}  // namespace

void ExecuteTransition(int effect, TransitionSurface& surface, const TransitionEnvironment& environment) {
  try {
    if (effect < 0 || effect > kEffectCount) effect = environment.random.between(1, kEffectCount);
    if (effect == 0) {
      try {
        drawWholeNewFrame(surface);
      } catch (...) {
      }
      environment.flags.TransitionRunning = false;
    }
    surface.SrcRect = surface.DstRect = EdgeRect{};
    runEffect(runnerFor(effect), surface, environment);
    if (!environment.flags.SkipFinalFrame) drawWholeNewFrame(surface);
  } catch (...) {
  }
}

}  // namespace trans
