#pragma once

#include <algorithm>
#include <cstdint>

// The fixed-point sampling that BilinearAffine and BilinearScale share, so
// that both compute the same integers for the same picture and placement.
namespace slideshow::bilinear {

// Sample positions are 16.16 fixed point.
constexpr int kFractionBits = 16;
constexpr int64_t kOne = int64_t(1) << kFractionBits;
constexpr int kWeightBits = 6;  // two weights of 6 bits sum to 64 and fit a signed byte
constexpr int kWeightOne = 1 << kWeightBits;
constexpr int kWeightShift = kFractionBits - kWeightBits;
constexpr int kRound = 1 << (2 * kWeightBits - 1);

inline int64_t floorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
inline int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

// The x in [first, end) for which low <= start + x * step <= high.
inline void clipSpan(int64_t start, int64_t step, int64_t low, int64_t high, int64_t& first, int64_t& end) {
  if (step == 0) {
    if (start < low || start > high) end = first;
    return;
  }
  int64_t from, to;  // inclusive
  if (step > 0) {
    from = ceilDiv(low - start, step);
    to = floorDiv(high - start, step);
  } else {
    from = ceilDiv(high - start, step);
    to = floorDiv(low - start, step);
  }
  first = std::max(first, from);
  end = std::min(end, to + 1);
}

}  // namespace slideshow::bilinear
