#include "animation_pacer.h"

#include <algorithm>
#include <cmath>

namespace slideshow {

AnimationPacer::AnimationPacer(double refreshHz) {
  const bool known = std::isfinite(refreshHz) && refreshHz >= kLowestRefreshHz && refreshHz <= kHighestRefreshHz;
  periodMs_ = 1000.0 / (known ? refreshHz : kDefaultRefreshHz);
}

void AnimationPacer::drew(int64_t nowMs) {
  const double now = double(nowMs);
  // On time (within a period of the slot): keep the grid. Late, or after a
  // pause in drawing: a new grid starts here.
  if (nextSlotMs_ && now < *nextSlotMs_ + periodMs_) {
    nextSlotMs_ = *nextSlotMs_ + periodMs_;
  } else {
    nextSlotMs_ = now + periodMs_;
  }
}

void AnimationPacer::reset() { nextSlotMs_.reset(); }

std::optional<int> AnimationPacer::delayMs(int64_t nowMs, std::optional<int64_t> nextChangeMs) const {
  if (!nextChangeMs) return std::nullopt;
  double due = double(*nextChangeMs);
  if (nextSlotMs_) due = std::max(due, *nextSlotMs_);
  const double wait = std::ceil(due - double(nowMs));
  return wait <= 0 ? 0 : int(std::min(wait, double(INT32_MAX)));
}

}  // namespace slideshow
