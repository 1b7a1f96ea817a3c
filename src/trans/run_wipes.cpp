#include "runners.h"
#include "wipe_pieces.h"

#include <algorithm>
#include <memory>

namespace trans {

namespace {

// One frame of a wipe: every bar and strip steps once and draws its part of
// the new frame in place (kept for the following frames). Presents only
// while something still moves; reports whether anything does.
bool wipeFrame(WipePieces& pieces, TransitionSurface& surface, int64_t now) {
  surface.BeginFrame();
  bool running = false;
  const int folds = std::min(pieces.foldCount(), WipePieces::kVisited);
  for (int i = 0; i < folds; ++i) {
    TFold& fold = pieces.fold(i);
    running = fold.Step() || running;
    surface.SrcRect = fold.SrcRect;
    surface.DstRect = fold.DstRect;
    surface.DrawNewPart();
  }
  const int smoothFolds = std::min(pieces.smoothFoldCount(), WipePieces::kVisited);
  for (int i = 0; i < smoothFolds; ++i) {
    TSmoothFold& fold = pieces.smoothFold(i);
    running = fold.Step(now) || running;
    surface.SrcRect = fold.SrcRect;
    surface.DstRect = fold.DstRect;
    surface.DrawNewPart();
  }
  if (running) surface.PresentFrame();
  return running;
}

}  // namespace

void RunWipes(TransitionSurface& surface, const TransitionEnvironment& environment, int variant) {
  // The pieces live in fixed slots, set up once: nothing is allocated per frame.
  auto pieces = std::make_unique<WipePieces>();
  pieces->build(variant, surface.FrameWidth, surface.FrameHeight, environment.durationMs(), environment.now());
  const int delayMs = pieces->frameDelayMs();
  for (;;) {
    // One clock reading per frame: all strips of a frame are cut at the same moment.
    if (!wipeFrame(*pieces, surface, environment.now())) break;
    if (environment.stopRequested()) break;
    if (delayMs > 0) environment.sleep(std::min(delayMs, 100));
  }
}

}  // namespace trans
