/*
 * Keeps the largest lateness seen between successive ticks.
 */
#include "event_loop_stall_meter.h"

#include <algorithm>

namespace shell {

void EventLoopStallMeter::tick(int64_t nowMs) {
  // Ticks 12 ms apart count as 7 ms late; the first tick has nothing to compare with.
  if (lastTickMs_) longest_ = std::max(longest_, nowMs - *lastTickMs_ - kTickMs);
  lastTickMs_ = nowMs;
}

}  // namespace shell
