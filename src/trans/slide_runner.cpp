#include "slide_runner.h"

#include <algorithm>

namespace trans {

namespace {

EdgeRect intersection(const EdgeRect& a, const EdgeRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

bool overlap(const EdgeRect& a, const EdgeRect& b) { return !a.isEmpty() && !b.isEmpty() && !intersection(a, b).isEmpty(); }

// `a` without `b`: at most four rectangles (above, below, left, right of the
// common part). Returns how many.
int subtract(const EdgeRect& a, const EdgeRect& b, std::array<EdgeRect, 4>& out) {
  if (a.isEmpty()) return 0;
  const EdgeRect common = intersection(a, b);
  if (common.isEmpty()) {
    out[0] = a;
    return 1;
  }
  int count = 0;
  if (a.top < common.top) out[static_cast<size_t>(count++)] = {a.left, a.top, a.right, common.top};
  if (common.bottom < a.bottom) out[static_cast<size_t>(count++)] = {a.left, common.bottom, a.right, a.bottom};
  if (a.left < common.left) out[static_cast<size_t>(count++)] = {a.left, common.top, common.left, common.bottom};
  if (common.right < a.right) out[static_cast<size_t>(count++)] = {common.right, common.top, a.right, common.bottom};
  return count;
}

}  // namespace

SlideRunner::SlideRunner(TransitionSurface& surface, const SlidePieceSet& pieces, int64_t nowMs, Path path)
    : surface_(surface), path_(path) {
  slideCount_ = pieces.slideCount;
  for (int i = 0; i < slideCount_; ++i) {
    const SlidePieceSet::Slide& piece = pieces.slides[static_cast<size_t>(i)];
    SlideState& state = slides_[static_cast<size_t>(i)];
    state.piece.Init(piece.start, piece.source, piece.window.left, piece.window.top, piece.window.right,
                     piece.window.bottom, piece.end, piece.durationMs, nowMs);
    // Pieces drawn after it cover it alike whether it is drawn again or not.
    state.firstInWindow = true;
    for (int j = 0; j < i && state.firstInWindow; ++j) {
      if (overlap(piece.window, pieces.slides[static_cast<size_t>(j)].window)) state.firstInWindow = false;
    }
    if (piece.source == TSmoothSlide::Picture::New) foldsMayKeep_ = false;
  }
  foldCount_ = pieces.foldCount;
  for (int i = 0; i < foldCount_; ++i) {
    const SlidePieceSet::Fold& fold = pieces.folds[static_cast<size_t>(i)];
    folds_[static_cast<size_t>(i)].piece.Init(fold.startX, fold.y, true, surface.FrameWidth, surface.FrameHeight,
                                              fold.height, fold.width, fold.y, fold.endX, fold.durationMs, nowMs);
  }
}

bool SlideRunner::frame(int64_t nowMs) {
  bool running = false;
  for (int i = 0; i < slideCount_; ++i) {
    SlideState& slide = slides_[static_cast<size_t>(i)];
    slide.moving = slide.piece.Step(nowMs);
    running = slide.moving || running;
  }
  for (int i = 0; i < foldCount_; ++i) running = folds_[static_cast<size_t>(i)].piece.Step(nowMs) || running;
  // Every frame draws each piece where it is now: a frame the screen would
  // not show is left undrawn, and the next one shows the same.
  if (running && !surface_.FrameShows()) return true;
  if (!surface_.BeginFrame()) return false;
  oldPartCount_ = 0;
  for (int i = 0; i < slideCount_; ++i) {
    SlideState& slide = slides_[static_cast<size_t>(i)];
    if (slide.settled) continue;
    drawSlide(slide);
    // A new-frame piece at its end place stays on the screen as drawn: unless
    // a piece drawn before it can cover it, later frames need not draw it.
    if (path_ == Path::Fast && !slide.moving && slide.firstInWindow &&
        slide.piece.Source == TSmoothSlide::Picture::New) {
      slide.settled = true;
    }
  }
  for (int i = 0; i < foldCount_; ++i) drawFold(folds_[static_cast<size_t>(i)]);
  if (running) surface_.PresentFrame();
  return running;
}

void SlideRunner::drawSlide(SlideState& slide) {
  const TSmoothSlide& piece = slide.piece;
  if (piece.hidden()) return;
  // The software path copies whole pixels: the destination is the rounded
  // fractional one and the source the same size beside it, so no part is
  // stretched by a rounding pixel. The hardware path draws the fractions.
  surface_.DstRect = piece.roundedDst();
  surface_.SrcRect = piece.roundedSrc();
  surface_.SrcRectF = piece.SrcRectF;
  surface_.DstRectF = piece.DstRectF;
  surface_.UseFloatRects = true;
  if (piece.Source == TSmoothSlide::Picture::Old) {
    surface_.DrawOldPart();
    if (oldPartCount_ < SlidePieceSet::kMaxSlides) oldParts_[static_cast<size_t>(oldPartCount_++)] = surface_.DstRect;
  } else {
    surface_.DrawNewPart();
  }
  surface_.UseFloatRects = false;
}

void SlideRunner::drawFold(FoldState& fold) {
  const EdgeRect now = fold.piece.DstRect;
  if (path_ == Path::Plain || !foldsMayKeep_) {
    surface_.SrcRect = fold.piece.SrcRect;
    surface_.DstRect = now;
    surface_.DrawNewPart();
    return;
  }
  if (now.isEmpty()) return;
  // What the fold revealed before is kept on the screen; only this frame's
  // old-frame pieces can have covered part of it.
  std::array<EdgeRect, 4> parts;
  const int count = subtract(now, fold.shown, parts);
  for (int i = 0; i < count; ++i) drawNew(parts[static_cast<size_t>(i)]);
  const EdgeRect kept = intersection(now, fold.shown);
  for (int i = 0; i < oldPartCount_; ++i) {
    const EdgeRect covered = intersection(kept, oldParts_[static_cast<size_t>(i)]);
    if (!covered.isEmpty()) drawNew(covered);
  }
  fold.shown = now;
}

void SlideRunner::drawNew(const EdgeRect& rect) {
  surface_.SrcRect = surface_.DstRect = rect;
  surface_.DrawNewPart();
}

}  // namespace trans
