#pragma once

#include "cursor_switch.h"

#include <functional>

namespace shell {

// The window system's show-cursor counter for systems that only know
// "cursor shown" or "hidden": the cursor is visible while the count is 0 or
// more; `apply` is called only when a step crosses that line.
class ShowCursorCounter : public platform::CursorSwitch {
 public:
  explicit ShowCursorCounter(std::function<void(bool visible)> apply) : apply_(std::move(apply)) {}

  void showCursorStep() override;
  void hideCursorStep() override;

  int count() const { return count_; }
  bool visible() const { return count_ >= 0; }

 private:
  std::function<void(bool visible)> apply_;
  int count_ = 0;
};

}  // namespace shell
