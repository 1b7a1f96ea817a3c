#pragma once

#include "clock.h"

#include <cstdint>

namespace shell {

// When the presentation toolbar shows and hides. A qualifying pointer move
// shows it and (re)starts the one-shot hide timer; when the timer fires the
// toolbar hides, unless the pointer rests on it: then it stays until the next
// move plus the hide time. The owner fires the timer (a QTimer in the window,
// an explicit call in tests); the clock tells when it is due.
class ToolbarHideRule {
 public:
  static constexpr int64_t kHideAfterMs = 5000;

  explicit ToolbarHideRule(const platform::Clock& clock) : clock_(clock) {}

  // A move of more than the threshold: the toolbar is shown, the timer restarts.
  void pointerMoved();

  // The hide timer fired. True when the toolbar is to be hidden now (and the
  // cursor with it); false when it stays or the timer was not running.
  bool timerFired(bool pointerInside);

  // The show ends or the toolbar is taken away: hidden, no timer.
  void reset();

  bool visible() const { return visible_; }
  bool timerRunning() const { return running_; }
  // The timer is running and its time has come.
  bool due() const;
  // Milliseconds until the timer is due (0 when due or not running).
  int64_t remainingMs() const;

 private:
  const platform::Clock& clock_;
  bool visible_ = false;
  bool running_ = false;
  int64_t dueAtMs_ = 0;
};

}  // namespace shell
