#pragma once

#include "clock.h"
#include "random.h"
#include "transition_flags.h"

#include <cstdint>
#include <functional>

namespace trans {

// What a running transition reads from the world: the millisecond clock,
// a way to sleep between frames, the shared flags, the random numbers and
// the duration asked for. The worker uses the system's; tests and the offline
// renderer use a manual clock whose sleeps advance it.
struct TransitionEnvironment {
  const platform::Clock& clock;
  std::function<void(int ms)> sleepMs;
  TransitionFlags& flags;
  platform::Random& random;
  int transitionDurationMs = 4000;

  int64_t now() const { return clock.nowMs(); }
  int durationMs() const { return transitionDurationMs; }
  bool stopRequested() const { return flags.stopRequested(); }
  // Sleeps between frames never last more than 100 ms.
  void sleep(int ms) const {
    if (ms > 0 && sleepMs) sleepMs(ms > 100 ? 100 : ms);
  }
};

}  // namespace trans
