#pragma once

#include <cstdint>
#include <optional>

namespace shell {

// Measures how long the user-interface thread was kept from its event loop:
// a short periodic timer ticks it, and a tick that comes later than its
// interval tells how long the loop was busy with something else (a slide
// change, a frame drawn, a window painted).
class EventLoopStallMeter {
 public:
  static constexpr int kTickMs = 5;

  void tick(int64_t nowMs);
  // The longest delay of a tick beyond its interval so far, in ms.
  int64_t longestMs() const { return longest_; }

 private:
  std::optional<int64_t> lastTickMs_;
  int64_t longest_ = 0;
};

}  // namespace shell
