#include "runners.h"
#include "slide_pieces.h"
#include "smooth_fold.h"
#include "smooth_slide.h"

#include <array>

namespace trans {

namespace {

// The moving pieces of one sliding effect; created before the first frame,
// gone when the runner returns. Fixed arrays: nothing is allocated per frame.
struct SlideRun {
  std::array<TSmoothSlide, SlidePieceSet::kMaxSlides> slides;
  int slideCount = 0;
  std::array<TSmoothFold, SlidePieceSet::kMaxFolds> folds;
  int foldCount = 0;
};

void startPieces(SlideRun& run, const SlidePieceSet& set, int width, int height, int64_t now) {
  run.slideCount = set.slideCount;
  for (int i = 0; i < set.slideCount; ++i) {
    const SlidePieceSet::Slide& piece = set.slides[static_cast<size_t>(i)];
    run.slides[static_cast<size_t>(i)].Init(piece.start, piece.source, piece.window.left, piece.window.top,
                                            piece.window.right, piece.window.bottom, piece.end, piece.durationMs,
                                            now);
  }
  run.foldCount = set.foldCount;
  for (int i = 0; i < set.foldCount; ++i) {
    const SlidePieceSet::Fold& fold = set.folds[static_cast<size_t>(i)];
    run.folds[static_cast<size_t>(i)].Init(fold.startX, fold.y, true, width, height, fold.height, fold.width, fold.y,
                                           fold.endX, fold.durationMs, now);
  }
}

// One frame at time `now`; false when every piece has arrived (that frame is
// not shown) or the frame could not begin.
bool slideFrame(SlideRun& run, TransitionSurface& surface, int64_t now) {
  if (!surface.BeginFrame()) return false;
  bool running = false;
  for (int i = 0; i < run.slideCount; ++i) {
    TSmoothSlide& piece = run.slides[static_cast<size_t>(i)];
    running = piece.Step(now) || running;
    if (piece.hidden()) continue;
    // The software path copies whole pixels: the destination is the rounded
    // fractional one and the source the same size beside it, so no part is
    // stretched by a rounding pixel. The hardware path draws the fractions.
    surface.DstRect = piece.roundedDst();
    surface.SrcRect = piece.roundedSrc();
    surface.SrcRectF = piece.SrcRectF;
    surface.DstRectF = piece.DstRectF;
    surface.UseFloatRects = true;
    if (piece.Source == TSmoothSlide::Picture::Old) {
      surface.DrawOldPart();
    } else {
      surface.DrawNewPart();
    }
    surface.UseFloatRects = false;
  }
  for (int i = 0; i < run.foldCount; ++i) {
    TSmoothFold& fold = run.folds[static_cast<size_t>(i)];
    running = fold.Step(now) || running;
    surface.SrcRect = fold.SrcRect;
    surface.DstRect = fold.DstRect;
    surface.DrawNewPart();
  }
  if (running) surface.PresentFrame();
  return running;
}

}  // namespace

void RunSlides(TransitionSurface& surface, const TransitionEnvironment& environment, int variant) {
  const SlidePieceSet set =
      slidePieces(variant, surface.FrameWidth, surface.FrameHeight, environment.durationMs());
  SlideRun run;
  startPieces(run, set, surface.FrameWidth, surface.FrameHeight, environment.now());
  for (;;) {
    const int64_t now = environment.now();
    if (!slideFrame(run, surface, now) || environment.stopRequested()) break;
    environment.sleep(1);
  }
}

}  // namespace trans
