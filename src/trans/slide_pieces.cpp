#include "slide_pieces.h"

namespace trans {

namespace {

using Offset = TSmoothSlide::Offset;
using Picture = TSmoothSlide::Picture;

// num / den rounded to the nearest integer, halves to even, computed exactly:
// the fractions below (quarters and tenths of the frame size) must round
// alike wherever two pieces share an edge.
int roundRatio(int64_t num, int64_t den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  int64_t q = num / den;
  int64_t r = num % den;
  if (r < 0) {  // floor division
    q -= 1;
    r += den;
  }
  if (2 * r > den || (2 * r == den && (q & 1) != 0)) q += 1;
  return static_cast<int>(q);
}

Offset at(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

SlidePieceSet::Slide slide(Offset start, EdgeRect window, int64_t durationMs) {
  return {start, Picture::New, window, Offset{}, durationMs};
}

// The staggered columns: later pieces start further out and last longer, by
// one tenth of `size` (pixels read as milliseconds) per piece.
int staggerStart(int size, int j) { return roundRatio(3LL * size * (j - 1) - 4LL * j * size, 4); }
int64_t staggerDuration(int size, int j, int d) { return static_cast<int64_t>(size / 10) * j - size + d; }
int staggerStartBack(int size, int k) { return roundRatio(4LL * size * k - 3LL * size * (k - 1), 4); }
// round(0.1 · k · size), exact.
int tenths(int size, int k) { return roundRatio(static_cast<int64_t>(size) * k, 10); }

}  // namespace

SlidePieceSet slidePieces(int variant, int W, int H, int D) {
  SlidePieceSet set;
  const EdgeRect frame{0, 0, W, H};
  const int hw = W / 2;
  const int hh = H / 2;
  switch (variant) {
    case 1: set.add(slide(at(-W, -H), frame, D)); break;  // "Slide From Up Left"
    case 2: set.add(slide(at(W, -H), frame, D)); break;   // "Slide From Up Right"
    case 3: set.add(slide(at(W, H), frame, D)); break;    // "Slide From Bottom Right"
    case 4: set.add(slide(at(-W, H), frame, D)); break;   // "Slide From Bottom Left"
    case 5: set.add(slide(at(-W, 0), frame, D)); break;   // "Slide From Left"
    case 6: set.add(slide(at(W, 0), frame, D)); break;    // "Slide From Right"
    case 7: set.add(slide(at(0, H), frame, D)); break;    // "Slide From Bottom"
    case 8: set.add(slide(at(0, -H), frame, D)); break;   // "Slide From Up"
    case 9:  // "Door Close"
      set.add(slide(at(-hw, 0), {0, 0, hw, H}, D));
      set.add(slide(at(hw, 0), {hw, 0, W, H}, D));
      break;
    case 10:  // "Door Open": the old halves move out over the new frame growing from a slit
      set.add({at(0, 0), Picture::Old, {0, 0, hw, H}, at(-hw, 0), D});
      set.add({at(0, 0), Picture::Old, {hw, 0, W, H}, at(hw, 0), D});
      set.add(SlidePieceSet::Fold{hw - 1, 0, 2, H, 0, D});
      set.add(SlidePieceSet::Fold{hw + 1, 0, 0, H, W, D});
      break;
    case 11:  // "Close From Corners"
      set.add(slide(at(-hw, -hh), {0, 0, hw, hh}, D));
      set.add(slide(at(hw, -hh), {hw, 0, W, hh}, D));
      set.add(slide(at(-hw, hh), {0, hh, hw, H}, D));
      set.add(slide(at(hw, hh), {hw, hh, W, H}, D));
      break;
    case 12:  // "Iris Close"
      set.add(slide(at(-hw, 0), {0, 0, hw, hh}, D));
      set.add(slide(at(0, -hh), {hw, 0, W, hh}, D));
      set.add(slide(at(0, hh), {0, hh, hw, H}, D));
      set.add(slide(at(hw, 0), {hw, hh, W, H}, D));
      break;
    case 13:  // "Sliding Jaws Vertical"
      for (int j = 1; j <= 5; ++j) set.add(slide(at(0, -H), {W * (2 * j - 2) / 10, 0, W * (2 * j - 1) / 10, H}, D));
      for (int j = 1; j <= 5; ++j) set.add(slide(at(0, H), {W * (2 * j - 1) / 10, 0, W * 2 * j / 10, H}, D));
      break;
    case 14:  // "Falling Columns"
      for (int j = 1; j <= 10; ++j) {
        set.add(slide(at(0, staggerStart(H, j)), {W * (j - 1) / 10, 0, W * j / 10, H}, staggerDuration(H, j, D)));
      }
      break;
    case 15:  // "Sliding Jaws Horizontal"
      for (int j = 1; j <= 5; ++j) set.add(slide(at(-W, 0), {0, H * (2 * j - 2) / 10, W, H * (2 * j - 1) / 10}, D));
      for (int j = 1; j <= 5; ++j) set.add(slide(at(W, 0), {0, H * (2 * j - 1) / 10, W, H * 2 * j / 10}, D));
      break;
    case 16:  // "Sliding Columns"
      for (int j = 1; j <= 10; ++j) {
        set.add(slide(at(staggerStart(W, j), 0), {0, H * (j - 1) / 10, W, H * j / 10}, staggerDuration(W, j, D)));
      }
      break;
    case 17:  // "Vertical Two Part Slide"
      set.add(slide(at(0, -H), {0, 0, hw, H}, D));
      set.add(slide(at(0, H), {hw, 0, W, H}, D));
      break;
    case 18:  // "Horizontal Two Part Slide"
      set.add(slide(at(-W, 0), {0, 0, W, hh}, D));
      set.add(slide(at(W, 0), {0, hh, W, H}, D));
      break;
    case 19:  // "Sliding Columns From Sides": the two pieces of a band meet at round(0.1·k·W)
      for (int j = 1; j <= 10; ++j) {
        set.add(slide(at(staggerStart(W, j), 0), {0, H * (j - 1) / 10, tenths(W, 11 - j), H * j / 10},
                      staggerDuration(W, j, D)));
      }
      for (int k = 1; k <= 10; ++k) {
        set.add(slide(at(staggerStartBack(W, k), 0), {tenths(W, k), H * (10 - k) / 10, W, H * (11 - k) / 10},
                      staggerDuration(W, k, D)));
      }
      break;
    case 20:  // "Sliding Columns From Up & Bottom": the lower piece overlaps the upper by one row
      for (int j = 1; j <= 10; ++j) {
        set.add(slide(at(0, staggerStart(H, j)), {W * (j - 1) / 10, 0, W * j / 10, tenths(H, 11 - j)},
                      staggerDuration(H, j, D)));
      }
      for (int k = 1; k <= 10; ++k) {
        set.add(slide(at(0, staggerStartBack(H, k)), {W * (10 - k) / 10, tenths(H, k) - 1, W * (11 - k) / 10, H},
                      staggerDuration(H, k, D)));
      }
      break;
    case 21:  // "Blinds Slide Right"
    case 22:  // "Blinds Slide Left"
    {
      const int blind = (W + 9) / 10;  // ceil(W / 10)
      for (int j = 1; j <= 10; ++j) {
        set.add(slide(at(variant == 21 ? -blind : blind, 0), {W * (j - 1) / 10, 0, W * j / 10, H}, D));
      }
      break;
    }
    default:
      break;
  }
  return set;
}

}  // namespace trans
