#include "wipe_pieces.h"

#include <algorithm>
#include <cmath>

namespace trans {

namespace {

// Nearest integer, halves to even (the default rounding mode).
int roundOf(double value) { return static_cast<int>(std::nearbyint(value)); }
int ceilOf(double value) { return static_cast<int>(std::ceil(value)); }
int floorOf(double value) { return static_cast<int>(std::floor(value)); }

bool isOdd(int j) { return (j & 1) != 0; }

// Where a line of the line sets starts and ends along the frame's length L,
// and how long it travels. `kind` counts the five sets of a direction: from
// the near side, from the far side, near side and back, far side and back,
// both sides. Odd lines make up the first set, even lines the second.
struct LineTravel {
  int from = 0, to = 0;
  int64_t lasting = 0;
};

LineTravel lineTravel(int kind, bool odd, int L, int64_t D) {
  switch (kind) {
    case 0: return {odd ? 0 : -L, L, odd ? D / 2 : D};
    case 1: return {odd ? L : 2 * L, 0, odd ? D / 2 : D};
    case 2: return {odd ? 0 : 2 * L, odd ? L : 0, odd ? D / 2 : D};
    case 3: return {odd ? L : -L, odd ? 0 : L, odd ? D / 2 : D};
    default: return {odd ? 0 : L, odd ? L : 0, D};
  }
}

}  // namespace

void WipePieces::build(int variant, int width, int height, int durationMs, int64_t nowMs) {
  foldCount_ = 0;
  smoothCount_ = 0;
  frameDelayMs_ = kDefaultFrameDelayMs;
  fellBack_ = false;
  w_ = std::max(width, 0);
  h_ = std::max(height, 0);
  d_ = std::max(durationMs, 0);
  now_ = nowMs;
  switch (variant) {
    case 21:
    case 22:
    case 23:
    case 24:
    case 35:
    case 36:
    case 37:
    case 38:
    case 41:
    case 42:
      if (steppedVariantFits(variant)) {
        buildStepped(variant);
      } else {
        buildFallback(variant);
      }
      break;
    default:
      if (variant >= 1 && variant <= 42) buildTimed(variant);
      break;
  }
}

void WipePieces::strip(int width, int height, int startX, int startY, int endX, int endY, int64_t durationMs) {
  if (smoothCount_ >= kSlots) return;
  smoothFolds_[static_cast<size_t>(smoothCount_++)].Init(startX, startY, false, w_, h_, height, width, endY, endX,
                                                         durationMs, now_);
}

void WipePieces::anchored(int startX, int startY, int endX, int endY) {
  if (smoothCount_ >= kSlots) return;
  smoothFolds_[static_cast<size_t>(smoothCount_++)].Init(startX, startY, true, w_, h_, 0, 0, endY, endX, d_, now_);
}

void WipePieces::bar(double width, double height, double x, double y, double stepX, double stepY, int steps) {
  if (foldCount_ >= kSlots) return;
  folds_[static_cast<size_t>(foldCount_++)].Init(x, y, w_, h_, stepY, stepX, steps, height, width);
}

void WipePieces::buildTimed(int variant) {
  const int W = w_;
  const int H = h_;
  const int64_t D = d_;
  const int halfWUp = ceilOf(W / 2.0);
  const int halfWDown = W / 2;
  const int halfHUp = ceilOf(H / 2.0);
  const int halfHDown = H / 2;
  const int tenthW = ceilOf(W / 10.0);
  const int tenthH = ceilOf(H / 10.0);
  const int line32W = ceilOf(W / 32.0);
  const int line32H = ceilOf(H / 32.0);
  switch (variant) {
    case 1:  // "Unfold From Left"
      strip(0, H, 0, 0, W, 0, D);
      break;
    case 2:  // "Unfold From Right"
      strip(0, H, W, 0, 0, 0, D);
      break;
    case 3:  // "Unfold From Up"
      strip(W, 0, 0, 0, 0, H, D);
      break;
    case 4:  // "Unfold From Bottom"
      strip(W, 0, 0, H, 0, 0, D);
      break;
    case 5:  // "Unfold From Up Left"
      anchored(0, 0, W, H);
      break;
    case 6:  // "Unfold From Up Right"
      anchored(W, 0, 0, H);
      break;
    case 7:  // "Unfold From Bottom Right"
      anchored(W, H, 0, 0);
      break;
    case 8:  // "Unfold From Bottom Left"
      anchored(0, H, W, 0);
      break;
    case 9:  // "Unfold From Both Sides"
      strip(0, H, 0, 0, halfWUp, 0, D);
      strip(0, H, W, 0, halfWDown, 0, D);
      break;
    case 10:  // "Unfold From Middle To Sides"
      strip(0, H, halfWUp, 0, 0, 0, D);
      strip(0, H, halfWDown, 0, W, 0, D);
      break;
    case 11:  // "Unfold From All Corners"
      anchored(0, 0, W / 2, H / 2);
      anchored(0, H, W / 2, H / 2);
      anchored(W, 0, W / 2, H / 2);
      anchored(W, H, W / 2, H / 2);
      break;
    case 12:  // "Unfolding Iris"
      strip(0, halfHUp, 0, 0, halfWUp, 0, D);
      strip(0, halfHUp, W, halfHDown, halfWDown, halfHDown, D);
      strip(halfWUp, 0, halfWDown, 0, halfWDown, halfHUp, D);
      strip(halfWUp, 0, 0, H, 0, halfHDown, D);
      break;
    case 13:  // "Unfolding Vertical Jaws"
      for (int j = 1; j <= 10; ++j) {
        const int x = roundOf(W * (j - 1) / 10.0);
        if (isOdd(j)) {
          strip(tenthW, 0, x, 0, x, H, D);
        } else {
          strip(tenthW, 0, x, H, x, 0, D);
        }
      }
      break;
    case 14:  // "Unfolding Falling Columns"
      for (int j = 1; j <= 10; ++j) {
        const int x = roundOf(W * (j - 1) / 10.0);
        strip(tenthW, 0, x, roundOf(-(H / 2.0) * (j - 1)), x, H, j * D / 10);
      }
      break;
    case 15:  // "Unfolding Horizontal Jaws"
      for (int j = 1; j <= 10; ++j) {
        const int y = roundOf(H * (j - 1) / 10.0);
        if (isOdd(j)) {
          strip(0, tenthH, 0, y, W, y, D);
        } else {
          strip(0, tenthH, W, y, 0, y, D);
        }
      }
      break;
    case 16:  // "Unfolding Horizontal Columns"
      for (int j = 1; j <= 10; ++j) {
        const int y = roundOf(H * (j - 1) / 10.0);
        strip(0, tenthH, roundOf(-(W / 2.0) * (j - 1)), y, W, y, j * D / 10);
      }
      break;
    case 17:  // "Vertical Two Part Unfold"
      strip(halfWUp, 0, 0, 0, 0, H, D);
      strip(halfWUp, 0, halfWDown, H, halfWDown, 0, D);
      break;
    case 18:  // "Horizontal Two Part Unfold"
      strip(0, halfHUp, 0, 0, W, 0, D);
      strip(0, halfHUp, W, halfHDown, 0, halfHDown, D);
      break;
    case 19:  // "Unfolding Columns Horizontally": the left pieces, then the right ones
      for (int r = 0; r <= 9; ++r) {
        strip(0, tenthH, roundOf(-W * r / 4.0), H * r / 10, ceilOf(W - W * r / 10.0), H * r / 10, D);
      }
      for (int r = 0; r <= 9; ++r) {
        const int s = 9 - r;
        strip(0, tenthH, roundOf(W + s * W / 4.0), H * r / 10, floorOf(W * s / 10.0), H * r / 10, D);
      }
      break;
    case 20:  // "Unfolding Columns Vertically": the upper pieces, then the lower ones
      for (int c = 0; c <= 9; ++c) {
        strip(tenthW, 0, W * c / 10, roundOf(-H * c / 4.0), W * c / 10, ceilOf(H - H * c / 10.0), D);
      }
      for (int c = 0; c <= 9; ++c) {
        const int s = 9 - c;
        strip(tenthW, 0, W * c / 10, roundOf(H + s * H / 4.0), W * c / 10, floorOf(H * s / 10.0), D);
      }
      break;
    case 25:  // "Horizontal Lines From Left"
    case 26:  // "Horizontal Lines From Right"
    case 27:  // "Horizontal Lines From Left & Back"
    case 28:  // "Horizontal Lines From Right & Back"
    case 29:  // "Horizontal Lines From Both Sides"
      // The second set starts one frame width out and moves at the first
      // set's speed, so it enters when the first set has finished.
      for (int j = 1; j <= 32; ++j) {
        const LineTravel t = lineTravel(variant - 25, isOdd(j), W, D);
        const int y = (j - 1) * line32H;
        strip(0, line32H, t.from, y, t.to, y, t.lasting);
      }
      break;
    case 30:  // "Vertical Lines From Up"
    case 31:  // "Vertical Lines From Bottom"
    case 32:  // "Vertical Lines From Up & Back"
    case 33:  // "Vertical Lines From Bottom & Back"
    case 34:  // "Vertical Lines From Up & Bottom"
      for (int j = 1; j <= 32; ++j) {
        const LineTravel t = lineTravel(variant - 30, isOdd(j), H, D);
        const int x = (j - 1) * line32W;
        strip(line32W, 0, x, t.from, x, t.to, t.lasting);
      }
      break;
    case 39:  // "Sweep From Left": same speed for all, piece j enters at (j-1)·D/10
      for (int j = 1; j <= 10; ++j) {
        const int x = roundOf(W * (j - 1) / 10.0);
        if (isOdd(j)) {
          strip(tenthW, 0, x, -(j - 1) * H, x, H, j * (D / 10));
        } else {
          strip(tenthW, 0, x, j * H, x, 0, j * (D / 10));
        }
      }
      break;
    case 40:  // "Sweep From Up"
      for (int j = 1; j <= 10; ++j) {
        const int y = roundOf(H * (j - 1) / 10.0);
        if (isOdd(j)) {
          strip(0, tenthH, -(j - 1) * W, y, W, y, j * (D / 10));
        } else {
          strip(0, tenthH, j * W, y, 0, y, j * (D / 10));
        }
      }
      break;
    default:
      break;
  }
}

bool WipePieces::steppedVariantFits(int variant) const {
  const int q = w_ / 4;
  const int r = h_ / 4;
  switch (variant) {
    case 21:
    case 23:
      return q > 0;
    case 22:
    case 24:
      return r > 0;
    case 41:
      return w_ / 8 > 0;
    case 42:
      return h_ / 8 > 0;
    default:
      return std::min(q, r) > 0;
  }
}

// The bars' step counts are W ÷ 4, H ÷ 4, W ÷ 8 or H ÷ 8; on a frame too
// narrow or too low for them (zero steps, no step size) a plain wipe in the
// effect's main direction stands in, paced by time like the other wipes.
void WipePieces::buildFallback(int variant) {
  fellBack_ = true;
  switch (variant) {
    case 22:
    case 24:
    case 42:
      buildTimed(3);  // downwards
      break;
    case 35:
      buildTimed(8);  // from the bottom-left corner
      break;
    case 36:
      buildTimed(5);  // from the top-left corner
      break;
    case 37:
      buildTimed(7);  // from the bottom-right corner
      break;
    case 38:
      buildTimed(6);  // from the top-right corner
      break;
    default:
      buildTimed(1);  // to the right
      break;
  }
}

void WipePieces::buildStepped(int variant) {
  const double W = w_;
  const double H = h_;
  const double D = static_cast<double>(d_);
  const int q = w_ / 4;
  const int r = h_ / 4;
  const int m = std::min(q, r);
  // A bar about half a step wide jumps across the frame; a second bar of the
  // same pitch fills the gaps, starting as far out as the first one travels.
  switch (variant) {
    case 21:  // "Vertical Lines From Sides"
      bar(ceilOf(W / q / 2), H, 0, 0, W / q, 0, q);
      bar(-ceilOf(W / q / 2), H, W, 0, -W / q, 0, q);
      frameDelayMs_ = floorOf(D / q);
      break;
    case 22:  // "Horizontal Lines From Up & Bottom"
      bar(W, ceilOf(H / r / 2), 0, 0, 0, H / r, r);
      bar(W, -ceilOf(H / r / 2), 0, H, 0, -H / r, r);
      frameDelayMs_ = floorOf(D / r);
      break;
    case 23:  // "Vertical Lines From Left & Back"
      bar(ceilOf(W / q / 2), H, 0, 0, W / q, 0, q);
      bar(-ceilOf(W / q / 2 + 1), H, 2 * W, 0, -W / q, 0, 2 * q);
      frameDelayMs_ = floorOf(D / q / 2);
      break;
    case 24:  // "Horizontal Lines From Up & Back"
      bar(W, ceilOf(H / r / 2), 0, 0, 0, H / r, r);
      bar(W, -ceilOf(H / r / 2 + 1), 0, 2 * H, 0, -H / r, 2 * r);
      frameDelayMs_ = floorOf(D / r / 2);
      break;
    case 35:  // "Cross Lines From Bottom Left"
      bar(ceilOf(W / m / 2), H, 0, 0, W / m, 0, m);
      bar(W, -ceilOf(H / m / 2), 0, H - 1, 0, -H / m, m);
      bar(W, ceilOf(H / m / 2 + 1), 0, -H - 1, 0, H / m, 2 * m);
      bar(-ceilOf(W / m / 2 + 1), H, 2 * W, 0, -W / m, 0, 2 * m);
      frameDelayMs_ = floorOf((D - m) / m / 2);
      break;
    case 36:  // "Cross Lines From Up Left"
      bar(ceilOf(W / m / 2), H, 0, 0, W / m, 0, m);
      bar(W, ceilOf(H / m / 2), 0, 0, 0, H / m, m);
      bar(W, -ceilOf(H / m / 2 + 1), 0, 2 * H, 0, -H / m, 2 * m);
      bar(-ceilOf(W / m / 2 + 1), H, 2 * W, 0, -W / m, 0, 2 * m);
      frameDelayMs_ = floorOf((D - m) / m / 2);
      break;
    case 37:  // "Cross Lines From Bottom Right"
      bar(-ceilOf(W / m / 2), H, W - 1, 0, -W / m, 0, m);
      bar(W, -ceilOf(H / m / 2), 0, H - 1, 0, -H / m, m);
      bar(W, ceilOf(H / m / 2 + 1), 0, -H - 1, 0, H / m, 2 * m);
      bar(ceilOf(W / m / 2 + 1), H, -W - 1, 0, W / m, 0, 2 * m);
      frameDelayMs_ = floorOf((D - m) / m / 2);
      break;
    case 38:  // "Cross Lines From Up Right"
      bar(-ceilOf(W / m / 2), H, W - 1, 0, -W / m, 0, m);
      bar(W, ceilOf(H / m / 2), 0, 0, 0, H / m, m);
      bar(W, -ceilOf(H / m / 2 + 1), 0, 2 * H, 0, -H / m, 2 * m);
      bar(ceilOf(W / m / 2 + 1), H, -W - 1, 0, W / m, 0, 2 * m);
      frameDelayMs_ = floorOf((D - m) / m / 2);
      break;
    case 41: {  // "Download From Left": four interlaced passes, one after the other
      const int c = w_ / 8;
      const int g = ceilOf(W / c / 4);
      for (int k = 0; k <= 3; ++k) bar(g, H, k * g - k * W, 0, W / c, 0, (k + 1) * c);
      frameDelayMs_ = floorOf((D - c) / c / 4);
      break;
    }
    case 42: {  // "Download From Up"
      const int c = h_ / 8;
      const int g = ceilOf(H / c / 4);
      for (int k = 0; k <= 3; ++k) bar(W, g, 0, k * g - k * H, 0, H / c, (k + 1) * c);
      frameDelayMs_ = floorOf((D - c) / c / 4);
      break;
    }
    default:
      break;
  }
}

}  // namespace trans
