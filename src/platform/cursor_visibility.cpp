/*
 * Remembers the cursor state and turns each change into one counter step.
 */
#include "cursor_visibility.h"

namespace platform {

void CursorVisibility::setVisible(bool visible) {
  if (visible == shown_) return;
  if (switch_ != nullptr) {
    if (visible) {
      switch_->showCursorStep();
    } else {
      switch_->hideCursorStep();
    }
  }
  // Recorded even without a switch, so one set later gets no step for earlier changes.
  shown_ = visible;
}

CursorVisibility& cursorVisibility() {
  static CursorVisibility state;
  return state;
}

void SetCursorVisible(bool visible) {
  cursorVisibility().setVisible(visible);
}

bool CursorShown() {
  return cursorVisibility().shown();
}

}  // namespace platform
