#include "bilinear_scale.h"
#include "runners.h"
#include "zoom.h"

#include <QTransform>

#include <algorithm>
#include <array>

namespace trans {

namespace {

constexpr int kFrameDelayMs = 1;

// The variants use one, two or four pieces.
struct ZoomPieces {
  std::array<TZoom, 4> zooms;
  int count = 0;

  TZoom& add() { return zooms[static_cast<size_t>(count++)]; }
};

void buildPieces(ZoomPieces& pieces, int variant, int W, int H, int64_t D, int64_t now) {
  const EdgeRect full{0, 0, W, H};
  // "Full": the whole new frame growing into (0, 0, W, H) from a point or an edge line.
  const auto fullFrom = [&](double x, double y, double w, double h) { pieces.add().Init(x, y, full, H, W, 0, 0, D, h, w, now); };
  switch (variant) {
    case 1:  // "Zoom In"
      fullFrom(W / 2, H / 2, 0, 0);
      break;
    case 2:  // "Zoom From Up Left"
      fullFrom(0, 0, 0, 0);
      break;
    case 3:  // "Zoom From Up Right"
      fullFrom(W, 0, 0, 0);
      break;
    case 4:  // "Zoom From Bottom Left"
      fullFrom(0, H, 0, 0);
      break;
    case 5:  // "Zoom From Bottom Right"
      fullFrom(W, H, 0, 0);
      break;
    case 6:  // "Zoom From Left"
      fullFrom(0, 0, 0, H);
      break;
    case 7:  // "Zoom From Up"
      fullFrom(0, 0, W, 0);
      break;
    case 8:  // "Zoom From Right"
      fullFrom(W, 0, 0, H);
      break;
    case 9:  // "Zoom From Bottom"
      fullFrom(0, H, W, 0);
      break;
    case 10: {  // "Zoom Door Close Horizontal": with an odd W the last column waits for the final frame
      const int a = W / 2;
      pieces.add().Init(0, 0, EdgeRect{0, 0, a, H}, H, a, 0, 0, D, H, 0, now);
      pieces.add().Init(W, 0, EdgeRect{a, 0, W, H}, H, a, 0, a, D, H, 0, now);
      break;
    }
    case 11: {  // "Zoom Door Close Vertical"
      const int b = H / 2;
      pieces.add().Init(0, 0, EdgeRect{0, 0, W, b}, b, W, 0, 0, D, 0, W, now);
      pieces.add().Init(0, H, EdgeRect{0, b, W, H}, b, W, b, 0, D, 0, W, now);
      break;
    }
    case 12: {  // "Quattro Zoom In": each quarter grows out of its own centre
      const int a = W / 2, b = H / 2, qx = W / 4, qy = H / 4;
      pieces.add().Init(qx, qy, EdgeRect{0, 0, a, b}, b, a, 0, 0, D, 0, 0, now);
      pieces.add().Init(a + qx, qy, EdgeRect{a, 0, W, b}, b, a, 0, a, D, 0, 0, now);
      pieces.add().Init(qx, b + qy, EdgeRect{0, b, a, H}, b, a, b, 0, D, 0, 0, now);
      pieces.add().Init(a + qx, b + qy, EdgeRect{a, b, W, H}, b, a, b, a, D, 0, 0, now);
      break;
    }
    default:
      break;
  }
}

// The parts of `before` that `after` does not cover: up to four strips.
int uncoveredParts(const EdgeRect& before, const EdgeRect& after, std::array<EdgeRect, 4>& parts) {
  if (before.isEmpty()) return 0;
  if (after.isEmpty() || after.left >= before.right || after.right <= before.left || after.top >= before.bottom ||
      after.bottom <= before.top) {
    parts[0] = before;
    return 1;
  }
  int count = 0;
  const auto add = [&](EdgeRect r) {
    if (!r.isEmpty()) parts[static_cast<size_t>(count++)] = r;
  };
  add({before.left, before.top, before.right, after.top});
  add({before.left, after.bottom, before.right, before.bottom});
  const int top = std::max(before.top, after.top), bottom = std::min(before.bottom, after.bottom);
  add({before.left, top, after.left, bottom});
  add({after.right, top, before.right, bottom});
  return count;
}

// The source rectangle of the new frame, bilinearly stretched straight into
// the destination rectangle of the frame being built (separably: the zooms
// only scale along the axes).
// On one thread: the worker already shares two cores with the window, and
// handing half a stretch to a helper thread made frames slower and less
// even on a busy machine.
void stretchIntoFrame(slideshow::BilinearScale& scaler, TransitionSurface& surface, const TZoom& zoom) {
  const EdgeRect& to = zoom.DstRect;
  const EdgeRect& from = zoom.SrcRect;
  if (to.isEmpty() || from.isEmpty()) return;
  const double sx = static_cast<double>(to.width()) / from.width();
  const double sy = static_cast<double>(to.height()) / from.height();
  const QTransform transform(sx, 0, 0, sy, to.left - from.left * sx, to.top - from.top * sy);
  scaler.drawInPlace(surface.WorkFrame, transform, QRect(to.left, to.top, to.width(), to.height()));
  // The next frame draws this piece again over a rectangle that contains
  // this one (the runner puts back the old frame where it does not).
  surface.DrewWorkFramePart(to, true);
}

}  // namespace

void RunZooms(TransitionSurface& surface, const TransitionEnvironment& environment, int variant) {
  ZoomPieces pieces;
  buildPieces(pieces, variant, surface.FrameWidth, surface.FrameHeight, environment.durationMs(), environment.now());
  if (pieces.count == 0) return;
  slideshow::BilinearScale scaler;
  if (!surface.hardwarePath()) scaler.setPicture(surface.NewFrame, slideshow::BilinearAffine::Edge::Repeated);
  std::array<EdgeRect, 4> drawn{};  // each piece's rectangle in the previous frame
  for (;;) {
    // One clock reading per frame: all pieces of a frame are at the same moment.
    const int64_t now = environment.now();
    bool running = false;
    for (int i = 0; i < pieces.count; ++i) running = pieces.zooms[static_cast<size_t>(i)].Step(now) || running;
    // Nothing moves any more: the final rectangles are the driver's final frame.
    if (!running) break;
    // Each frame draws every piece anew: one the screen would not show is
    // left undrawn (the loop and its pauses stay as they are).
    if (!surface.FrameShows()) {
      if (environment.stopRequested()) break;
      environment.sleep(kFrameDelayMs);
      continue;
    }
    surface.BeginFrame();
    if (!surface.hardwarePath()) {
      // A rectangle only grows, so what a piece drew in the previous frame is
      // drawn over again, and restoring it first would cost a copy of it.
      // Where a rounded edge moves back (a door half with an odd width), the
      // old frame comes back first.
      for (int i = 0; i < pieces.count; ++i) {
        std::array<EdgeRect, 4> parts;
        const int n = uncoveredParts(drawn[static_cast<size_t>(i)], pieces.zooms[static_cast<size_t>(i)].DstRect, parts);
        for (int k = 0; k < n; ++k) {
          surface.SrcRect = surface.DstRect = parts[static_cast<size_t>(k)];
          surface.DrawOldPart();
        }
        drawn[static_cast<size_t>(i)] = pieces.zooms[static_cast<size_t>(i)].DstRect;
      }
    }
    for (int i = 0; i < pieces.count; ++i) {
      const TZoom& zoom = pieces.zooms[static_cast<size_t>(i)];
      surface.SrcRect = zoom.SrcRect;
      surface.DstRect = zoom.DstRect;
      if (surface.hardwarePath()) {
        surface.DrawNewPart();  // the texture stretched onto the quad
      } else {
        stretchIntoFrame(scaler, surface, zoom);
      }
    }
    surface.PresentFrame();
    if (environment.stopRequested()) break;
    environment.sleep(kFrameDelayMs);
  }
}

}  // namespace trans
