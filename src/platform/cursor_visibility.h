#pragma once

#include "cursor_switch.h"

namespace platform {

// The program's own idea of whether it has shown the cursor (`CursorShown`,
// false at start). setVisible moves the system's counter one step only when
// the wanted state differs from it, so repeated calls with the same value
// have no effect.
class CursorVisibility {
 public:
  explicit CursorVisibility(CursorSwitch* cursorSwitch = nullptr) : switch_(cursorSwitch) {}

  // The switch to call; nullptr: the state is kept but nothing is called.
  void setSwitch(CursorSwitch* cursorSwitch) { switch_ = cursorSwitch; }
  void setVisible(bool visible);
  bool shown() const { return shown_; }

 private:
  CursorSwitch* switch_;
  bool shown_ = false;
};

// The process-wide state used by the program (user-interface thread only).
CursorVisibility& cursorVisibility();
void SetCursorVisible(bool visible);
bool CursorShown();

}  // namespace platform
