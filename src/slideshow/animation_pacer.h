#pragma once

#include <cstdint>
#include <optional>

namespace slideshow {

// When the animation of a slide draws its next frame. A frame is drawn only
// when something on the slide changes (the slow motion moves, a GIF frame
// is due, an animated overlay changes) and at most once per displayed frame
// of the screen: drawing faster than the screen refreshes is wasted work.
// Plain logic on millisecond times; the window turns the answer into a
// single-shot system timer.
class AnimationPacer {
 public:
  // A screen that does not know its refresh rate (0, negative, absurd) is
  // taken to show 60 frames a second.
  explicit AnimationPacer(double refreshHz = kDefaultRefreshHz);

  double framePeriodMs() const { return periodMs_; }

  // A frame was drawn at `nowMs`. While drawing goes on every frame, the
  // frames stay on one grid of frame periods, so a period of 16.67 ms gives
  // 60 frames a second from a millisecond timer.
  void drew(int64_t nowMs);
  // A new slide: the next frame may come at once.
  void reset();

  // Milliseconds from `nowMs` until the next frame, for a slide whose next
  // change is due at `nextChangeMs` (at or before now: as soon as the frame
  // period allows); nullopt when nothing will change.
  std::optional<int> delayMs(int64_t nowMs, std::optional<int64_t> nextChangeMs) const;

  static constexpr double kDefaultRefreshHz = 60.0;
  static constexpr double kLowestRefreshHz = 1.0;
  static constexpr double kHighestRefreshHz = 1000.0;

 private:
  double periodMs_;
  std::optional<double> nextSlotMs_;  // the earliest time of the next frame
};

}  // namespace slideshow
