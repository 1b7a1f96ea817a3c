#include "runners.h"
#include "smooth_fold.h"

#include <cmath>

namespace trans {

namespace {

constexpr int kFrameDelayMs = 2;

// The one-pixel line of the new frame at the wipe edge, stretched over the
// whole side not yet revealed. An edge at the frame's border (x = W, y = H)
// names a line outside the picture, which copies nothing.
void setSmear(TransitionSurface& surface, const TSmoothFold& piece, int variant) {
  const int W = surface.FrameWidth;
  const int H = surface.FrameHeight;
  const int x = static_cast<int>(std::nearbyint(piece.CurX));
  const int y = static_cast<int>(std::nearbyint(piece.CurY));
  switch (variant) {
    case 1:  // "Line Drop From Right"
      surface.SrcRect = {x, 0, x + 1, H};
      surface.DstRect = {x, 0, W, H};
      break;
    case 2:  // "Line Drop From Left"
      surface.SrcRect = {x, 0, x + 1, H};
      surface.DstRect = {0, 0, x, H};
      break;
    case 3:  // "Line Drop From Bottom"
      surface.SrcRect = {0, y, W, y + 1};
      surface.DstRect = {0, y, W, H};
      break;
    default:  // "Line Drop From Up"
      surface.SrcRect = {0, y, W, y + 1};
      surface.DstRect = {0, 0, W, y};
      break;
  }
}

}  // namespace

void RunLineDrop(TransitionSurface& surface, const TransitionEnvironment& environment, int variant) {
  if (variant < 1 || variant > 4) return;
  const int W = surface.FrameWidth;
  const int H = surface.FrameHeight;
  const int D = environment.durationMs();
  TSmoothFold piece;
  const int64_t now = environment.now();
  switch (variant) {
    case 1:
      piece.Init(0, 0, false, W, H, H, 0, 0, W, D, now);
      break;
    case 2:
      piece.Init(W, 0, false, W, H, H, 0, 0, 0, D, now);
      break;
    case 3:
      piece.Init(0, 0, false, W, H, 0, W, H, 0, D, now);
      break;
    default:
      piece.Init(0, H, false, W, H, 0, W, 0, 0, D, now);
      break;
  }
  // The smear is kept too: the next frame's strip overwrites what it
  // reveals, and the smear is drawn again from the new edge.
  while (piece.Step(environment.now()) && !environment.stopRequested()) {
    surface.BeginFrame();
    surface.SrcRect = piece.SrcRect;
    surface.DstRect = piece.DstRect;
    surface.DrawNewPart();
    setSmear(surface, piece, variant);
    surface.DrawNewPart();
    surface.PresentFrame();
    environment.sleep(kFrameDelayMs);
  }
}

}  // namespace trans
