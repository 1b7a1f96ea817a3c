#pragma once

#include <cstdint>

namespace platform {

// The one source of time of the show: milliseconds on a monotonic scale whose
// zero point means nothing. Every duration and animation time is a difference
// of two readings.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t nowMs() const = 0;
};

}  // namespace platform
