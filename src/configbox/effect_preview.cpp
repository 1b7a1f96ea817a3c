/*
 * Turns a pending click into one start; a tick that cannot serve it leaves the click pending.
 */
#include "effect_preview.h"

namespace configbox {

std::optional<EffectPreview::Start> EffectPreview::tmrPreviewTransTimer(bool transitionRunning, int selectedRow) {
  if (transitionRunning || !requested_ || selectedRow < 0) return std::nullopt;
  requested_ = false;
  const Start start{selectedRow + 1, toggle_};
  toggle_ = !toggle_;
  return start;
}

}  // namespace configbox
