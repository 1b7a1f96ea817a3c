/*
 * Pure arithmetic for slide timers: durations in seconds become millisecond intervals, and clock
 * readings become a verdict on whether a timer is overdue.
 */
#include "slide_timing.h"

#include <algorithm>

namespace slideshow {

int slideIntervalMs(int64_t seconds, int64_t itemDuration) {
  const int64_t chosen = itemDuration > 0 ? itemDuration : seconds;
  const int64_t clamped = std::clamp<int64_t>(chosen, kMinSlideSeconds, kMaxSlideSeconds);
  // Clamping before multiplying keeps the product within int: at most 2147483 × 1000 = 2147483000.
  return static_cast<int>(clamped * 1000);
}

int showStartIntervalMs(bool desktopStart, int64_t seconds, int64_t firstItemDuration) {
  return desktopStart ? kImmediateIntervalMs : slideIntervalMs(seconds, firstItemDuration);
}

bool timerWatchdogApplies(int osVersionId) { return osVersionId >= -1 && osVersionId <= 2; }

bool timerWatchdogDue(bool timerEnabled, bool started, int64_t slideTimerStartMs, int intervalMs, int64_t nowMs) {
  if (!timerEnabled || !started) return false;
  const int64_t elapsed = nowMs - slideTimerStartMs;
  const int64_t late = elapsed < 0 ? -elapsed : elapsed;
  // With a 5000 ms interval, 5100 ms elapsed is not yet due, 5101 ms is.
  return late > int64_t(intervalMs) + kWatchdogSlackMs;
}

}  // namespace slideshow
