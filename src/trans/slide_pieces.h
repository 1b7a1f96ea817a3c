#pragma once

#include "smooth_slide.h"

#include <array>
#include <cstdint>

namespace trans {

// The pieces of one sliding effect, before they are set moving: what the
// runner creates for a variant, kept apart so the geometry can be checked
// without drawing.
struct SlidePieceSet {
  struct Slide {
    TSmoothSlide::Offset start;
    TSmoothSlide::Picture source = TSmoothSlide::Picture::New;
    EdgeRect window;
    TSmoothSlide::Offset end;
    int64_t durationMs = 0;
  };
  // An anchored fold of the new frame ("Door Open"): the rectangle from
  // (startX, y) to the moving point (plus width × height) is revealed.
  struct Fold {
    int startX = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int endX = 0;
    int64_t durationMs = 0;
  };

  static constexpr int kMaxSlides = 40;
  static constexpr int kMaxFolds = 2;

  std::array<Slide, kMaxSlides> slides{};
  int slideCount = 0;
  std::array<Fold, kMaxFolds> folds{};
  int foldCount = 0;

  void add(const Slide& slide) { slides[static_cast<size_t>(slideCount++)] = slide; }
  void add(const Fold& fold) { folds[static_cast<size_t>(foldCount++)] = fold; }
};

// The pieces of sliding effect `variant` (1–22) on a width × height frame for
// a transition of `durationMs`; an empty set for other variants.
SlidePieceSet slidePieces(int variant, int width, int height, int durationMs);

}  // namespace trans
