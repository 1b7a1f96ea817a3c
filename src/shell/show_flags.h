#pragma once

#include <atomic>

namespace shell {

// The show-wide flags shared with the transition worker; they are read from
// its thread, so each is atomic.
struct ShowFlags {
  std::atomic<bool> TransitionAbort{false};    // the show is ending
  std::atomic<bool> TransitionRunning{false};  // a transition is being animated
  std::atomic<bool> SkipFinalFrame{false};     // the running transition must not draw its last frame
};

}  // namespace shell
