#pragma once

#include "slide_pieces.h"
#include "smooth_fold.h"
#include "smooth_slide.h"
#include "transition_surface.h"

#include <array>
#include <cstdint>

namespace trans {

// The frames of one sliding effect: its pieces, set moving at creation, and
// the frame step. The plain path draws every piece in full every frame; the
// fast path (the default) leaves out what is already on the screen and
// unchanged: a new-frame piece that has arrived and whose window no piece
// drawn before it shares, and the part of a growing fold revealed in earlier
// frames.
// Both paths give the same frames; the tests compare them.
class SlideRunner {
 public:
  enum class Path { Fast, Plain };

  SlideRunner(TransitionSurface& surface, const SlidePieceSet& pieces, int64_t nowMs, Path path = Path::Fast);

  // One frame at `nowMs`; false when every piece has arrived (that frame is
  // not shown) or the frame could not begin.
  bool frame(int64_t nowMs);

 private:
  struct SlideState {
    TSmoothSlide piece;
    bool firstInWindow = false;  // no piece drawn before it in a frame shares its window
    bool settled = false;        // drawn at its end place, which stays on the screen
    bool moving = false;         // still moving at this frame's moment
  };
  struct FoldState {
    TSmoothFold piece;
    EdgeRect shown;  // what it revealed in the frames before
  };

  void drawSlide(SlideState& slide);
  void drawFold(FoldState& fold);
  void drawNew(const EdgeRect& rect);

  TransitionSurface& surface_;
  Path path_;
  std::array<SlideState, SlidePieceSet::kMaxSlides> slides_;
  int slideCount_ = 0;
  std::array<FoldState, SlidePieceSet::kMaxFolds> folds_;
  int foldCount_ = 0;
  // Where this frame's old-frame pieces were drawn over the kept picture.
  std::array<EdgeRect, SlidePieceSet::kMaxSlides> oldParts_;
  int oldPartCount_ = 0;
  // Folds may skip what they revealed before only when no moving new-frame
  // piece can have drawn over it since.
  bool foldsMayKeep_ = true;
};

}  // namespace trans
