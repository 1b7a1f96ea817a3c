/*
 * Steps a counter from 0 and reports only the crossings between -1 and 0.
 */
#include "show_cursor_counter.h"

namespace shell {

void ShowCursorCounter::showCursorStep() {
  ++count_;
  if (count_ == 0 && apply_) apply_(true);
}

void ShowCursorCounter::hideCursorStep() {
  --count_;
  if (count_ == -1 && apply_) apply_(false);
}

}  // namespace shell
