#pragma once

#include "transition_environment.h"
#include "transition_surface.h"

#include <cstdint>

namespace trans {

// Paces a runner that draws its whole picture anew every frame (a blend of
// whole frames, a soft band) by what the screen shows: a frame is drawn only
// when it would be the first to reach the screen at its refresh, so no
// blend is made for a refresh that already has its frame. The frame is
// started early by what the previous one took (drawing and presenting), so
// that it is ready when its refresh comes.
class BlendPacer {
 public:
  explicit BlendPacer(const TransitionEnvironment& environment) : environment_(environment) {}

  // Whether a frame drawn now would reach the screen.
  bool drawNow(const TransitionSurface& surface) const { return surface.FrameShowsWithin(leadMs_); }
  // Around the drawing and presenting of a frame: they measure what it took.
  void frameBegins();
  void frameEnds();

  int leadMs() const { return leadMs_; }

 private:
  const TransitionEnvironment& environment_;
  int64_t frameBeganMs_ = 0;
  int leadMs_ = 0;
};

}  // namespace trans
