#pragma once

#include "clock.h"

namespace platform {

// A clock that moves only when told to: tests and the offline renderers step
// it frame by frame so that a frame at t = 750 ms is the same on every run.
class ManualClock : public Clock {
 public:
  explicit ManualClock(int64_t startMs = 0) : nowMs_(startMs) {}

  int64_t nowMs() const override { return nowMs_; }
  void setMs(int64_t ms) { nowMs_ = ms; }
  void advanceMs(int64_t deltaMs) { nowMs_ += deltaMs; }

 private:
  int64_t nowMs_;
};

}  // namespace platform
