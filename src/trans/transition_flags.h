#pragma once

#include <atomic>

namespace trans {

// The flags shared by the user-interface thread and a transition worker.
// One side writes, the other polls on every frame; each is atomic. Every
// owner of transitions (the show, the configuration box's preview) has its
// own set, and at most one worker runs on a set at a time.
struct TransitionFlags {
  std::atomic<bool> TransitionRunning{false};  // a transition is being animated
  std::atomic<bool> TransitionAbort{false};    // the show is ending (or the preview restarts)
  std::atomic<bool> TransitionSkip{false};     // cut the running transition short
  std::atomic<bool> SkipFinalFrame{false};     // end without drawing the complete new frame
  std::atomic<int> liveWorkers{0};             // workers started on these flags and not yet ended

  // True when a runner must stop before its next frame.
  bool stopRequested() const { return TransitionAbort.load() || TransitionSkip.load(); }
};

}  // namespace trans
