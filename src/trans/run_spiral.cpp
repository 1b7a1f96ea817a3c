#include "runners.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace trans {

namespace {

int ceilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

// The length of the spiral's path, estimated lap by lap; it spreads the
// steps over the duration.
int64_t pathLength(int W, int H, int bw, int bh) {
  int64_t L = (H - bh) + W;
  int64_t hh = H - 2 * bh;
  int64_t dd = W - bw;
  while (dd > 0 && hh > 0) {
    L += dd;
    if (dd - bw > 0) {
      dd -= bw;
      L += hh;
      hh -= bh;
    } else {
      dd -= bw;
    }
  }
  return L;
}

}  // namespace

// A block an eighth of the frame in each direction moves along a
// rectangular spiral and reveals the new frame under its path; each lap
// widens (inside out) or narrows (outside in) the covered ring by a block.
void RunSpiral(TransitionSurface& surface, const TransitionEnvironment& environment, int variant) {
  if (variant < 1 || variant > 2) return;
  const int W = surface.FrameWidth;
  const int H = surface.FrameHeight;
  if (W <= 0 || H <= 0) return;
  const int64_t D = std::max(environment.durationMs(), 1);
  const bool insideOut = variant == 1;
  const int bw = ceilDiv(W, 8);
  const int bh = ceilDiv(H, 8);
  const int s = ceilDiv(H, 64);  // the step, across and down alike
  const int64_t L = pathLength(W, H, bw, bh);
  int64_t start = environment.now();
  int64_t covered = 0;
  int dx = s;
  int dy = 0;
  int x, y, right, bottom, left, top;
  if (insideOut) {
    x = W / 2 - bw;
    y = H / 2 - bh;
    right = W / 2;
    bottom = H / 2;
    left = W / 2 - bw;
    top = H / 2 - bh;
  } else {
    x = 0;
    y = 0;
    right = W - bw + 1;
    bottom = H - bh + 1;
    left = -1;
    top = -1;
  }
  bool finished = false;
  while (!finished && !environment.stopRequested()) {
    surface.BeginFrame();
    surface.SrcRect = surface.DstRect = EdgeRect{x, y, x + bw, y + bh}.clippedTo(W, H);
    surface.DrawNewPart();
    surface.PresentFrame();

    const int64_t t = environment.now();
    if (t < start) start = 0;
    // Past the estimated path there is nothing left to spread: no delay.
    if (t - start < D && L - covered > 0) {
      const int64_t J = (std::abs(dx) + std::abs(dy)) * (D + start - t) / (L - covered);
      if (J > 0) environment.sleep(static_cast<int>(std::min<int64_t>(J, 100)));
    }
    x += dx;
    y += dy;
    covered += std::abs(dx) + std::abs(dy);

    if (dx > 0 && x >= right) {
      covered -= x - right;
      x = right;
      top += insideOut ? -bh : bh;
      dx = 0;
      dy = s;
    } else if (dy > 0 && y >= bottom) {
      covered -= y - bottom;
      y = bottom;
      right += insideOut ? bw : -bw;
      dx = -s;
      dy = 0;
    } else if (dx < 0 && x <= left) {
      covered -= left - x;
      x = left;
      bottom += insideOut ? bh : -bh;
      dx = 0;
      dy = -s;
    } else if (dy < 0 && y <= top) {
      covered -= top - y;
      y = top;
      left += insideOut ? -bw : bw;
      dx = s;
      dy = 0;
    }
    finished = insideOut ? (x <= 0 && y <= 0) : (right < left || bottom < top);
  }
}

}  // namespace trans
