/*
 * Reads the monotonic clock in milliseconds, so setting the system's date or time does not move
 * it.
 */
#include "system_clock.h"

#include <time.h>

namespace platform {

int64_t SystemClock::nowMs() const {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

}  // namespace platform
