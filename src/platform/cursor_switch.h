#pragma once

namespace platform {

// The system's show-cursor counter: each call moves it one step. The cursor is
// visible while the counter is at zero or above. The shell provides the
// implementation for its window system; tests count the calls.
class CursorSwitch {
 public:
  virtual ~CursorSwitch() = default;
  virtual void showCursorStep() = 0;
  virtual void hideCursorStep() = 0;
};

}  // namespace platform
