#include "runners.h"

#include <algorithm>
#include <cmath>

namespace trans {

namespace {

constexpr int kFrameDelayMs = 2;

// ceil(c × elapsed / D) for a non-negative elapsed time.
int64_t grown(int64_t c, int64_t elapsedMs, int64_t durationMs) {
  const int64_t d = std::max<int64_t>(durationMs, 1);
  const int64_t product = c * std::max<int64_t>(elapsedMs, 0);
  return (product + d - 1) / d;
}

// Half the height of a centred box of half-width `halfWidth` with the
// frame's aspect ratio (nearest, halves to even).
int64_t halfHeight(int w, int h, int64_t halfWidth) {
  return static_cast<int64_t>(std::nearbyint(static_cast<double>(h) / w * static_cast<double>(halfWidth)));
}

EdgeRect intersected(const EdgeRect& a, const EdgeRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

void drawNew(TransitionSurface& surface, const EdgeRect& rect) {
  if (rect.isEmpty()) return;
  surface.SrcRect = surface.DstRect = rect;
  surface.DrawNewPart();
}

}  // namespace

void RunBoxOut(TransitionSurface& surface, const TransitionEnvironment& environment, int) {
  const int W = surface.FrameWidth;
  const int H = surface.FrameHeight;
  const int64_t start = environment.now();
  const int64_t c = W / 2;
  int64_t d = 1;
  while (d < c && !environment.stopRequested()) {
    surface.BeginFrame();
    d = grown(c, environment.now() - start, environment.durationMs());
    // Each frame draws the whole box: one the screen would not show is left
    // undrawn.
    if (d < c && !surface.FrameShows()) {
      environment.sleep(kFrameDelayMs);
      continue;
    }
    const int64_t g = halfHeight(W, H, d);
    const EdgeRect box = EdgeRect{static_cast<int>(c - d), static_cast<int>(H / 2 - g), static_cast<int>(c + d),
                                  static_cast<int>(H / 2 + g)}
                             .clippedTo(W, H);
    drawNew(surface, box);
    surface.PresentFrame();
    environment.sleep(kFrameDelayMs);
  }
}

// The old frame stays only inside a centred box that shrinks to nothing.
// The box only ever shrinks, so on the software path each frame keeps the
// new frame in the band between the previous box and this one.
void RunBoxIn(TransitionSurface& surface, const TransitionEnvironment& environment, int) {
  const int W = surface.FrameWidth;
  const int H = surface.FrameHeight;
  const int64_t start = environment.now();
  const int64_t c = W / 2;
  int64_t d = c;
  EdgeRect previous{0, 0, W, H};  // where the old frame may still show
  while (d > 0 && !environment.stopRequested()) {
    surface.BeginFrame();
    const int64_t g = grown(c, environment.now() - start, environment.durationMs());
    d = c - g;
    const int64_t h = halfHeight(W, H, std::max<int64_t>(d, 0));
    EdgeRect box{static_cast<int>(std::min(g, c)), static_cast<int>(H / 2 - h), static_cast<int>(c + std::max<int64_t>(d, 0)),
                 static_cast<int>(H / 2 + h)};
    if (surface.hardwarePath()) {
      drawNew(surface, EdgeRect{0, 0, W, H});
      surface.SrcRect = surface.DstRect = box;
      if (!box.isEmpty()) surface.DrawOldPart();
    } else {
      box = intersected(box, previous);
      if (box.isEmpty()) {
        drawNew(surface, previous);
      } else {
        drawNew(surface, {previous.left, previous.top, previous.right, box.top});
        drawNew(surface, {previous.left, box.bottom, previous.right, previous.bottom});
        drawNew(surface, {previous.left, box.top, box.left, box.bottom});
        drawNew(surface, {box.right, box.top, previous.right, box.bottom});
      }
      previous = box.isEmpty() ? EdgeRect{} : box;
    }
    surface.PresentFrame();
    environment.sleep(kFrameDelayMs);
  }
}

}  // namespace trans
