#pragma once

#include "clock.h"

namespace platform {

// The system's monotonic clock in milliseconds (never goes back when the
// wall-clock time is changed).
class SystemClock : public Clock {
 public:
  int64_t nowMs() const override;
};

// One process-wide instance for code that has no clock handed to it.
const Clock& systemClock();

}  // namespace platform
