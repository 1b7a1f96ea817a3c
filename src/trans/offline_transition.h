#pragma once

#include "edge_rect.h"
#include "transition_flags.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

namespace trans {

// Runs a transition on the calling thread on a manual clock: every presented
// frame advances it by 1000 / fps milliseconds and every sleep the runner
// asks for by its length. The screen is kept as the presenter would keep a
// window: only the changed rectangles are copied onto it. Used by the tests
// and by `saverkit transition`.
class OfflineTransition {
 public:
  struct Options {
    int effect = 0;
    int durationMs = 4000;
    double fps = 60;
    uint32_t seed = 1;
  };
  // After each presented frame: its time since the start, the screen as it
  // now looks, and the flags (a caller may set Skip or Abort there).
  using FrameObserver = std::function<void(int64_t elapsedMs, const QImage& screen, TransitionFlags& flags)>;

  OfflineTransition(const QImage& oldFrame, const QImage& newFrame, Options options);

  // Runs the whole transition; returns the screen at its end.
  QImage run(const FrameObserver& observer = {});
  // The screen at `atMs` after the start: the last frame presented at or
  // before that moment (the old frame before the first one).
  QImage frameAt(int64_t atMs);

  TransitionFlags& flags() { return flags_; }
  int presentedFrames() const { return presentedFrames_; }
  int64_t elapsedMs() const { return elapsedMs_; }

 private:
  QImage oldFrame_;
  QImage newFrame_;
  Options options_;
  TransitionFlags flags_;
  int presentedFrames_ = 0;
  int64_t elapsedMs_ = 0;
};

}  // namespace trans
