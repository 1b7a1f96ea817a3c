#pragma once

#include <optional>

namespace configbox {

// The rules of the Effects tab's preview, without a window or a worker:
// a click in the effect list asks for a preview; the 200 ms timer starts it
// once no transition runs and a row is highlighted, and the two sample
// pictures swap roles on every start.
class EffectPreview {
 public:
  static constexpr int kTimerIntervalMs = 200;
  static constexpr int kDurationMs = 1000;

  struct Start {
    int effect = 0;             // the highlighted row + 1, checked or not
    bool newIsSecond = false;   // new frame = the second sample (old = the first), else the other way round
  };

  // Any click in the list. The caller sets TransitionAbort, so a running
  // preview ends at once on its final picture.
  void lbEffectsClick() { requested_ = true; }

  // One tick of tmrPreviewTrans. Nothing while a transition runs, while no
  // preview is asked for or while no row is highlighted (selectedRow < 0).
  std::optional<Start> tmrPreviewTransTimer(bool transitionRunning, int selectedRow);

  bool requested() const { return requested_; }
  bool toggle() const { return toggle_; }

 private:
  bool requested_ = false;
  bool toggle_ = false;  // false at first: the first preview goes from the second sample to the first
};

}  // namespace configbox
