/*
 * Keeps a one-shot deadline that pointer moves push out and a timer tick uses up.
 */
#include "toolbar_hide_rule.h"

#include <algorithm>

namespace shell {

void ToolbarHideRule::pointerMoved() {
  visible_ = true;
  running_ = true;
  // A move at 2000 ms sets the deadline to 7000; another at 4000 makes it 9000.
  dueAtMs_ = clock_.nowMs() + kHideAfterMs;
}

bool ToolbarHideRule::timerFired(bool pointerInside) {
  if (!running_) {
    return false;  // a late tick of a timer already stopped or restarted
  }
  // Spent even with the pointer inside, so hiding needs another move.
  running_ = false;
  if (pointerInside || !visible_) {
    return false;
  }
  visible_ = false;
  return true;
}

void ToolbarHideRule::reset() {
  visible_ = false;
  running_ = false;
}

bool ToolbarHideRule::due() const { return running_ && clock_.nowMs() >= dueAtMs_; }

int64_t ToolbarHideRule::remainingMs() const {
  if (!running_) {
    return 0;
  }
  return std::max<int64_t>(0, dueAtMs_ - clock_.nowMs());
}

}  // namespace shell
