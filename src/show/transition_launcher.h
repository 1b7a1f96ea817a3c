#pragma once

#include "trans_thread.h"
#include "transition_flags.h"

#include <memory>

namespace show {

// Starts the show's one transition worker and waits for it at the end. The
// show's tests hand in a launcher that keeps the request and runs it by hand.
class TransitionLauncher {
 public:
  virtual ~TransitionLauncher() = default;
  // False, with no worker, when none can start (see trans::StartTransition).
  virtual bool start(trans::TransitionRequest request, const std::shared_ptr<trans::TransitionFlags>& flags) = 0;
  // Waits at most `longestMs` for the worker of `flags` to end while this
  // thread goes on showing its frames (the worker waits for each).
  virtual void waitForWorker(const trans::TransitionFlags& flags, int longestMs) = 0;
};

// The real one: a TTransThread.
class ThreadTransitionLauncher : public TransitionLauncher {
 public:
  bool start(trans::TransitionRequest request, const std::shared_ptr<trans::TransitionFlags>& flags) override;
  void waitForWorker(const trans::TransitionFlags& flags, int longestMs) override;
};

}  // namespace show
