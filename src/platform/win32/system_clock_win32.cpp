#include "system_clock.h"

#include <windows.h>

namespace platform {

// The performance counter scaled to milliseconds; the tick count where the
// system has no performance counter.
int64_t SystemClock::nowMs() const {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f{};
    return QueryPerformanceFrequency(&f) ? f.QuadPart : 0;
  }();
  if (frequency > 0) {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return int64_t(counter.QuadPart / frequency) * 1000 + int64_t(counter.QuadPart % frequency) * 1000 / frequency;
  }
  return int64_t(GetTickCount64());
}

const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

}  // namespace platform
