#pragma once

#include "fold.h"
#include "smooth_fold.h"

#include <array>
#include <cstdint>

namespace trans {

// The pieces of one wipe effect ("Unfold From Left" … "Download From Up"):
// up to 64 step-driven bars and 64 time-driven strips in fixed slots, so a
// running wipe allocates nothing, and the frame delay the effect asks for.
class WipePieces {
 public:
  static constexpr int kSlots = 64;
  // The frame step looks at no more than this many pieces of each kind.
  static constexpr int kVisited = 40;
  static constexpr int kDefaultFrameDelayMs = 2;

  // Sets up the pieces of `variant` (1..42) for a `width` × `height` frame
  // and a transition of `durationMs`, started at `nowMs`. Any other variant
  // gives no pieces.
  void build(int variant, int width, int height, int durationMs, int64_t nowMs);

  int foldCount() const { return foldCount_; }
  int smoothFoldCount() const { return smoothCount_; }
  TFold& fold(int index) { return folds_[static_cast<size_t>(index)]; }
  TSmoothFold& smoothFold(int index) { return smoothFolds_[static_cast<size_t>(index)]; }
  const TFold& fold(int index) const { return folds_[static_cast<size_t>(index)]; }
  const TSmoothFold& smoothFold(int index) const { return smoothFolds_[static_cast<size_t>(index)]; }
  // Milliseconds to sleep between frames (the runner caps it at 100).
  int frameDelayMs() const { return frameDelayMs_; }
  // True when the frame was too small for the variant's bars and a plain
  // wipe in its main direction stands in.
  bool fellBack() const { return fellBack_; }

 private:
  void buildTimed(int variant);
  void buildStepped(int variant);
  bool steppedVariantFits(int variant) const;
  void buildFallback(int variant);
  void strip(int width, int height, int startX, int startY, int endX, int endY, int64_t durationMs);
  void anchored(int startX, int startY, int endX, int endY);
  void bar(double width, double height, double x, double y, double stepX, double stepY, int steps);

  std::array<TFold, kSlots> folds_{};
  std::array<TSmoothFold, kSlots> smoothFolds_{};
  int foldCount_ = 0;
  int smoothCount_ = 0;
  int frameDelayMs_ = kDefaultFrameDelayMs;
  bool fellBack_ = false;
  int w_ = 0;
  int h_ = 0;
  int64_t d_ = 0;
  int64_t now_ = 0;
};

}  // namespace trans
