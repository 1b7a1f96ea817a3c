/*
 * Plays one effect on a surface and then, unless SkipFinalFrame is set, draws the complete new
 * picture, also when the runner stopped early.
 */
#include "transition_execute.h"

#include "effect_table.h"

namespace trans {

namespace {

void drawWholeNewFrame(TransitionSurface& surface) {
  surface.BeginFrame();
  surface.SrcRect = surface.DstRect = EdgeRect{0, 0, surface.FrameWidth, surface.FrameHeight};
  surface.DrawNewPart();
  surface.PresentFrame();
}

}  // namespace

void ExecuteTransition(int effect, TransitionSurface& surface, const TransitionEnvironment& environment) {
  try {
    // Numbers outside the table become a random effect from 1 up, so a random pick is never the
    // hard cut, 0.
    if (effect < 0 || effect > kEffectCount) effect = environment.random.between(1, kEffectCount);
    if (effect == 0) {
      try {
        drawWholeNewFrame(surface);
      } catch (...) {
      }
      environment.flags.TransitionRunning = false;
    }
    surface.SrcRect = surface.DstRect = EdgeRect{};
    const EffectEntry* entry = effectEntry(effect);
    if (entry) entry->run(surface, environment, entry->variant);
    if (!environment.flags.SkipFinalFrame) drawWholeNewFrame(surface);
  } catch (...) {
  }
}

}  // namespace trans
