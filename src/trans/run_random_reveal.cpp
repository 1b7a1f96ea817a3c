/*
 * Reveals the new frame piece by piece in random order: lines across the whole frame for variants
 * 1 and 2, grid cells (rectangles or ellipses) for 3 to 5. The first pass of the loop builds a
 * shuffled list, and each pass takes pieces from its back, with `remaining` serving as both the
 * count left and the cursor. Lines go straight to the surface, one per frame, while cells are
 * collected in a RevealFrame and shown together. After each frame the delay is worked out again
 * from the time left, so a slow frame is made up by shorter waits.
 */
#include "reveal_frame.h"
#include "runners.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace trans {

namespace {

// Clamping before the cast keeps the value within int. A late frame has negative time left and
// gives -1, which the loop takes as no sleep.
int delayOf(double ms) { return static_cast<int>(std::clamp(std::floor(ms), -1.0, 1e6)); }

// Every entry swapped once with a random partner, in order. Not a uniform
// shuffle, but the order the effect is known by for a given seed.
template <typename T>
void ShuffleRevealOrder(std::vector<T>& order, platform::Random& random) {
  const int count = static_cast<int>(order.size());
  for (int k = 0; k < count; ++k) std::swap(order[static_cast<size_t>(k)], order[static_cast<size_t>(random.below(count))]);
}

std::vector<int> RandomLineOrder(int count, platform::Random& random) {
  std::vector<int> order(static_cast<size_t>(std::max(count, 0)));
  for (int k = 0; k < count; ++k) order[static_cast<size_t>(k)] = k;
  ShuffleRevealOrder(order, random);
  return order;
}

std::vector<std::pair<int, int>> RandomCellOrder(int n, platform::Random& random) {
  // Grid points run from 0 to n inclusive, so n = 10 gives 11 × 11 = 121 entries. The ellipses are
  // centred on these points and need the last column and row to cover the right and bottom edges.
  const int side = std::max(n, 0) + 1;
  std::vector<std::pair<int, int>> order(static_cast<size_t>(side) * static_cast<size_t>(side));
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) order[static_cast<size_t>(column + side * row)] = {column, row};
  }
  ShuffleRevealOrder(order, random);
  return order;
}

}  // namespace

void RunRandomReveal(TransitionSurface& surface, const TransitionEnvironment& environment, int variant) {
  if (variant < 1 || variant > 5) return;
  const int W = surface.FrameWidth;
  const int H = surface.FrameHeight;
  const int D = std::max(environment.durationMs(), 1);
  const bool lines = variant <= 2;
  RevealFrame frame(surface);
  frame.start();
  const int64_t start = environment.now();
  const int64_t quarter = H / 4;
  const int64_t frameLimit = quarter * quarter * quarter;
  int c = 2;
  bool done = false;
  int64_t i = 0;
  std::vector<int> lineOrder;
  std::vector<std::pair<int, int>> cellOrder;
  size_t remaining = 0;
  while (!environment.flags.TransitionAbort && !done) {
    if (i >= frameLimit || environment.flags.TransitionSkip) break;
    if (lines) {
      surface.BeginFrame();
    } else {
      frame.begin();
    }
    const double x = 1 - static_cast<double>(environment.now() - start) / D;  // the part of the duration left
    surface.SrcRect = surface.DstRect = EdgeRect{0, 0, W, H};
    if (lines) {
      // Horizontal lines about 2 pixels high, vertical ones about 4 wide.
      const int n = variant == 2 ? W / 4 : H / 2;
      if (n <= 0) break;  // a frame too narrow for a single line
      if (i == 0) {
        lineOrder = RandomLineOrder(n, environment.random);
        remaining = lineOrder.size();
        c = D / n;
      }
      if (remaining > 0) {
        const int64_t l = lineOrder[remaining - 1];
        if (remaining == 1) done = true;
        // Neighbouring lines compute the same shared edge, so rounding leaves no gap: with H =
        // 1081 and n = 540 the last line runs from row 1078 to 1081, three rows instead of two.
        surface.SrcRect = surface.DstRect =
            variant == 2 ? EdgeRect{static_cast<int>(W * l / n), 0, static_cast<int>(W * (l + 1) / n), H}
                         : EdgeRect{0, static_cast<int>(H * l / n), W, static_cast<int>(H * (l + 1) / n)};
        surface.DrawNewPart();
        c = remaining == 1 ? 2 : delayOf(x * D / static_cast<double>(remaining - 1));
        --remaining;
      }
      surface.PresentFrame();
    } else {
      // A grid of n × n cells; a frame lower than 8 pixels still has one.
      const int n = std::max(1, variant == 5 ? 10 : (variant == 4 ? H / 8 : H / 4));
      if (i == 0) {
        cellOrder = RandomCellOrder(n, environment.random);
        remaining = cellOrder.size();
      }
      // With H = 1080, variant 4 has n = 135 and k = 132, so its 136 × 136 = 18496 cells take 141
      // frames.
      const int k = variant == 5 ? 1 : std::max(1, (n / 4) * 4);
      for (int piece = 0; piece < k && remaining > 0; ++piece) {
        const auto [column, row] = cellOrder[remaining - 1];
        if (remaining == 1) done = true;
        --remaining;
        const int64_t col = column;
        const int64_t rw = row;
        if (variant == 3) {
          frame.rect(static_cast<int>(W * col / n), static_cast<int>(H * rw / n), static_cast<int>(W * (col + 1) / n),
                     static_cast<int>(H * (rw + 1) / n));
        } else {
          // Centred on the grid point, two cells across: neighbours overlap.
          frame.ellipse(static_cast<int>(W * (col - 1) / n), static_cast<int>(H * (rw - 1) / n),
                        static_cast<int>(W * (col + 1) / n), static_cast<int>(H * (rw + 1) / n));
        }
      }
      // Time left over frames left: 500 ms with 1320 cells at 132 a frame gives 50 ms.
      c = remaining < 1 ? 2 : delayOf(D * x / (static_cast<double>(remaining) / k));
      frame.show();
    }
    ++i;
    if (c > 0) environment.sleep(std::min(c, 100));
  }
}

}  // namespace trans
