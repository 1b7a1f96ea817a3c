#pragma once

#include <atomic>

namespace trans {

// The flags shared by the user-interface thread and the transition worker.
// One side writes, the other polls on every frame; each is atomic.
struct TransitionFlags {
  std::atomic<bool> TransitionRunning{false};  // a transition is being animated
  std::atomic<bool> TransitionAbort{false};    // the show is ending (or the preview restarts)
  std::atomic<bool> TransitionSkip{false};     // cut the running transition short
  std::atomic<bool> SkipFinalFrame{false};     // end without drawing the complete new frame
  std::atomic<int> durationMs{4000};           // set by every start, read by the runners

  // True when a runner must stop before its next frame.
  bool stopRequested() const { return TransitionAbort.load() || TransitionSkip.load(); }
};

// The process-wide flags of the show and of the configuration box preview.
TransitionFlags& transitionFlags();

}  // namespace trans
