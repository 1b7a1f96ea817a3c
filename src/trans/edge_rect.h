#pragma once

#include <algorithm>
#include <cmath>

namespace trans {

// A rectangle by its four edges, right and bottom exclusive: the form every
// effect computes in. (QRect's right() is inclusive, which invites
// off-by-one slips in effect geometry.)
struct EdgeRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool isEmpty() const { return right <= left || bottom <= top; }
  bool isZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  EdgeRect clippedTo(int w, int h) const {
    return {std::max(left, 0), std::max(top, 0), std::min(right, w), std::min(bottom, h)};
  }
  friend bool operator==(const EdgeRect&, const EdgeRect&) = default;
};

// The fractional rectangles of the sliding pieces.
struct EdgeRectF {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;

  bool isZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // Each edge to the nearest integer, halves to even.
  EdgeRect rounded() const {
    return {static_cast<int>(std::nearbyint(left)), static_cast<int>(std::nearbyint(top)),
            static_cast<int>(std::nearbyint(right)), static_cast<int>(std::nearbyint(bottom))};
  }
  friend bool operator==(const EdgeRectF&, const EdgeRectF&) = default;
};

}  // namespace trans
