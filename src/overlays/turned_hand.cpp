#include "turned_hand.h"

#include "cpu_features.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#define SAVERKIT_HAND_AVX2 1
#include <immintrin.h>
#else
#define SAVERKIT_HAND_AVX2 0
#endif

namespace overlays {

namespace {

constexpr double kFixedOne = 65536.0;

// x × a + y × b over 256, two channels at a time; a + b = 256.
inline uint32_t mix256(uint32_t x, uint32_t a, uint32_t y, uint32_t b) {
  uint32_t redBlue = (x & 0x00FF00FFu) * a + (y & 0x00FF00FFu) * b;
  redBlue = (redBlue >> 8) & 0x00FF00FFu;
  const uint32_t alphaGreen = (((x >> 8) & 0x00FF00FFu) * a + ((y >> 8) & 0x00FF00FFu) * b) & 0xFF00FF00u;
  return alphaGreen | redBlue;
}

// The part of the row's pixels x whose centre maps into [low, high) when
// the mapped coordinate is origin + x × step.
void limitTo(double origin, double step, double low, double high, double& first, double& last) {
  if (std::abs(step) < 1e-12) {
    if (origin < low || origin >= high) last = first - 1;  // nothing
    return;
  }
  double a = (low - origin) / step;
  double b = (high - origin) / step;
  if (a > b) std::swap(a, b);
  first = std::max(first, a);
  last = std::min(last, b);
}

// Two channels at once, in the 16-bit halves of a word: round(x / 255) of
// each half, exact for x up to 255².
inline uint32_t divide255Pairs(uint32_t sums) {
  sums += 0x00800080u;
  return ((sums + ((sums >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// One composite pixel under a sample of the hand, both premultiplied. In
// straight colours the hand goes over the composite's colour and the
// composite keeps its alpha A: colour' = hand + colour × (255 − a) / 255.
// Premultiplied by A that is composite × (255 − a) / 255 + hand × A / 255,
// each product rounded; a sum above 255 (both rounded up) is held at 255.
inline uint32_t underHand(uint32_t hand, uint32_t under) {
  const uint32_t keep = 255 - (hand >> 24);
  const uint32_t alpha = under >> 24;
  const uint32_t redBlue =
      divide255Pairs((under & 0x00FF00FFu) * keep) + divide255Pairs((hand & 0x00FF00FFu) * alpha);
  const uint32_t green = divide255Pairs(((under >> 8) & 0xFFu) * keep) + divide255Pairs(((hand >> 8) & 0xFFu) * alpha);
  const uint32_t red = std::min<uint32_t>(redBlue >> 16, 255u);
  const uint32_t blue = std::min<uint32_t>(redBlue & 0xFFFFu, 255u);
  return (under & 0xFF000000u) | (red << 16) | (std::min<uint32_t>(green, 255u) << 8) | blue;
}

#if SAVERKIT_HAND_AVX2

bool hasAvx2() {
  return raster::hasAvx2();
}

// x × (256 − w) + y × w over 256 for eight pixels, two channels of a pixel
// per 32-bit lane as in mix256; `weight` holds w in both 16-bit halves.
__attribute__((target("avx2"))) inline __m256i mix256x8(__m256i x, __m256i y, __m256i weight) {
  const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
  const __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(256), weight);
  const __m256i redBlue =
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(x, lowBytes), inverse),
                       _mm256_mullo_epi16(_mm256_and_si256(y, lowBytes), weight));
  const __m256i alphaGreen = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(x, 8), inverse),
                                              _mm256_mullo_epi16(_mm256_srli_epi16(y, 8), weight));
  return _mm256_or_si256(_mm256_srli_epi16(redBlue, 8), _mm256_andnot_si256(lowBytes, alphaGreen));
}

// round(x × w / 255) in 16-bit lanes, exact: plus 128, times 257, high half.
__attribute__((target("avx2"))) inline __m256i multiply255(__m256i x, __m256i weight) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(x, weight), _mm256_set1_epi16(128)),
                            _mm256_set1_epi16(257));
}

// Eight pixels of blendRow at a time, the last group masked: the same
// 16.16 positions, samples and sums as the plain loop, so both give the
// same pixels.
__attribute__((target("avx2"))) void blendRowAvx2(const uchar* bits, qsizetype stride, int width, int height, int u,
                                                  int v, int du, int dv, int count, uint32_t* row) {
  const auto* pixels = reinterpret_cast<const int*>(bits);
  const int words = static_cast<int>(stride / 4);
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i us = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(steps, _mm256_set1_epi32(du)));
  __m256i vs = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(steps, _mm256_set1_epi32(dv)));
  const __m256i stepU = _mm256_set1_epi32(du * 8);
  const __m256i stepV = _mm256_set1_epi32(dv * 8);
  const __m256i uEnd = _mm256_set1_epi32(width << 16);
  const __m256i vEnd = _mm256_set1_epi32(height << 16);
  const __m256i minusOne = _mm256_set1_epi32(-1);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lastX = _mm256_set1_epi32(width - 1);
  const __m256i lastY = _mm256_set1_epi32(height - 1);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i half = _mm256_set1_epi32(0x8000);
  const __m256i rowWords = _mm256_set1_epi32(words);
  const __m256i byteMask = _mm256_set1_epi32(0xFF);
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  // A pixel's alpha byte in both 16-bit halves of its word; −128 clears a byte.
  const __m256i alphaBoth = _mm256_setr_epi8(3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128, 15,
                                             -128, 3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128,
                                             15, -128);
  const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
  for (int i = 0; i < count; i += 8, us = _mm256_add_epi32(us, stepU), vs = _mm256_add_epi32(vs, stepV)) {
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), steps);
    const __m256i inside = _mm256_and_si256(
        _mm256_and_si256(lanes, _mm256_and_si256(_mm256_cmpgt_epi32(us, minusOne), _mm256_cmpgt_epi32(uEnd, us))),
        _mm256_and_si256(_mm256_cmpgt_epi32(vs, minusOne), _mm256_cmpgt_epi32(vEnd, vs)));
    if (_mm256_testz_si256(inside, inside)) continue;
    const __m256i fx = _mm256_sub_epi32(us, half);
    const __m256i fy = _mm256_sub_epi32(vs, half);
    const __m256i x0 = _mm256_srai_epi32(fx, 16);
    const __m256i y0 = _mm256_srai_epi32(fy, 16);
    // Clamped to the picture, every lane reads a pixel of it, inside or not.
    const __m256i left = _mm256_min_epi32(_mm256_max_epi32(x0, zero), lastX);
    const __m256i right = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(x0, one), zero), lastX);
    const __m256i top = _mm256_mullo_epi32(_mm256_min_epi32(_mm256_max_epi32(y0, zero), lastY), rowWords);
    const __m256i bottom =
        _mm256_mullo_epi32(_mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(y0, one), zero), lastY), rowWords);
    const __m256i topLeft = _mm256_i32gather_epi32(pixels, _mm256_add_epi32(top, left), 4);
    const __m256i topRight = _mm256_i32gather_epi32(pixels, _mm256_add_epi32(top, right), 4);
    const __m256i bottomLeft = _mm256_i32gather_epi32(pixels, _mm256_add_epi32(bottom, left), 4);
    const __m256i bottomRight = _mm256_i32gather_epi32(pixels, _mm256_add_epi32(bottom, right), 4);
    const __m256i distX = _mm256_and_si256(_mm256_srai_epi32(fx, 8), byteMask);
    const __m256i distY = _mm256_and_si256(_mm256_srai_epi32(fy, 8), byteMask);
    const __m256i weightX = _mm256_or_si256(distX, _mm256_slli_epi32(distX, 16));
    const __m256i weightY = _mm256_or_si256(distY, _mm256_slli_epi32(distY, 16));
    __m256i hand = mix256x8(mix256x8(topLeft, topRight, weightX), mix256x8(bottomLeft, bottomRight, weightX), weightY);
    // Outside the turned picture (and past the row) nothing is drawn.
    hand = _mm256_and_si256(hand, inside);
    if (_mm256_testz_si256(hand, alphaMask)) continue;
    // A clear sample gives the composite pixel back unchanged.
    const __m256i under = _mm256_maskload_epi32(reinterpret_cast<const int*>(row + i), lanes);
    const __m256i keep = _mm256_shuffle_epi8(_mm256_xor_si256(hand, minusOne), alphaBoth);
    const __m256i alpha = _mm256_shuffle_epi8(under, alphaBoth);
    const __m256i redBlue = _mm256_min_epu16(_mm256_add_epi16(multiply255(_mm256_and_si256(under, lowBytes), keep),
                                                              multiply255(_mm256_and_si256(hand, lowBytes), alpha)),
                                             lowBytes);
    const __m256i alphaGreen = _mm256_min_epu16(
        _mm256_add_epi16(multiply255(_mm256_srli_epi16(under, 8), keep), multiply255(_mm256_srli_epi16(hand, 8), alpha)),
        lowBytes);
    const __m256i colour = _mm256_andnot_si256(alphaMask, _mm256_or_si256(redBlue, _mm256_slli_epi16(alphaGreen, 8)));
    const __m256i out = _mm256_or_si256(_mm256_and_si256(under, alphaMask), colour);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(row + i), lanes, out);
  }
}

#endif

}  // namespace

TurnedHand::TurnedHand(const QImage& picture) {
  if (picture.isNull()) return;
  picture_ = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  int left = picture_.width(), top = picture_.height(), right = -1, bottom = -1;
  for (int y = 0; y < picture_.height(); ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(picture_.constScanLine(y));
    for (int x = 0; x < picture_.width(); ++x) {
      if ((line[x] >> 24) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right >= 0) visible_ = QRect(QPoint(left, top), QPoint(right, bottom));
  bits_ = picture_.constBits();
  stride_ = picture_.bytesPerLine();
  width_ = picture_.width();
  height_ = picture_.height();
}

TurnedHand::Turn TurnedHand::turn(double angle) {
  Turn turn;
  turn.cos = std::cos(angle);
  turn.sin = std::sin(angle);
  turn.stepU = static_cast<int>(std::lround(turn.cos * kFixedOne));
  turn.stepV = static_cast<int>(std::lround(-turn.sin * kFixedOne));
  return turn;
}

void TurnedHand::footprint(const Turn& turn, int width, int height, std::vector<RowSpan>& spans) const {
  spans.assign(static_cast<size_t>(std::max(height, 0)), RowSpan{});
  if (isEmpty() || width <= 0) return;
  const double cx = width_ / 2;
  const double cy = height_ / 2;
  const double c = turn.cos;
  const double s = turn.sin;
  // A sample is not clear only where one of its four pixels is visible:
  // within half a pixel around the visible box, and inside the picture.
  const double uLow = std::max(0.0, visible_.left() - 0.5);
  const double uHigh = std::min<double>(width_, visible_.right() + 1.5);
  const double vLow = std::max(0.0, visible_.top() - 0.5);
  const double vHigh = std::min<double>(height_, visible_.bottom() + 1.5);
  // The rows the turned box reaches: its corners' extent, a row either way.
  double lowest = 1e300, highest = -1e300;
  for (const double u : {uLow, uHigh}) {
    for (const double v : {vLow, vHigh}) {
      const double y = (u - cx) * s + (v - cy) * c + cy;
      lowest = std::min(lowest, y);
      highest = std::max(highest, y);
    }
  }
  const int firstRow = std::max(0, static_cast<int>(std::floor(lowest)) - 1);
  const int endRow = std::min(height, static_cast<int>(std::ceil(highest)) + 1);
  for (int y = firstRow; y < endRow; ++y) {
    const double dy = y + 0.5 - cy;
    // The picture coordinates of the centre of pixel x are u0 + x·c, v0 − x·s.
    const double u0 = (0.5 - cx) * c + dy * s + cx;
    const double v0 = -(0.5 - cx) * s + dy * c + cy;
    double first = 0, last = width - 1;
    limitTo(u0, c, uLow, uHigh, first, last);
    limitTo(v0, -s, vLow, vHigh, first, last);
    if (first > last) continue;
    // One pixel either way: the exact test is made per pixel when sampling.
    const int begin = std::max(0, static_cast<int>(std::floor(first)) - 1);
    const int end = std::min(width, static_cast<int>(std::ceil(last)) + 2);
    if (begin < end) spans[static_cast<size_t>(y)] = {begin, end};
  }
}

uint32_t TurnedHand::sample(int fx, int fy) const {
  const int lastX = width_ - 1;
  const int lastY = height_ - 1;
  const int x0 = fx >> 16;
  const int y0 = fy >> 16;
  const int left = std::clamp(x0, 0, lastX);
  const int right = std::clamp(x0 + 1, 0, lastX);
  const auto* upper = reinterpret_cast<const uint32_t*>(bits_ + stride_ * std::clamp(y0, 0, lastY));
  const auto* lower = reinterpret_cast<const uint32_t*>(bits_ + stride_ * std::clamp(y0 + 1, 0, lastY));
  const uint32_t topLeft = upper[left], topRight = upper[right];
  const uint32_t bottomLeft = lower[left], bottomRight = lower[right];
  // Most of a thin hand's footprint lies beside the hand.
  if ((topLeft | topRight | bottomLeft | bottomRight) == 0) return 0;
  const auto distX = static_cast<uint32_t>((fx >> 8) & 0xFF);
  const auto distY = static_cast<uint32_t>((fy >> 8) & 0xFF);
  const uint32_t top = mix256(topLeft, 256 - distX, topRight, distX);
  const uint32_t bottom = mix256(bottomLeft, 256 - distX, bottomRight, distX);
  return mix256(top, 256 - distY, bottom, distY);
}

void TurnedHand::blendRow(const Turn& turn, int y, RowSpan span, uint32_t* row) const {
  if (isEmpty() || span.isEmpty()) return;
  const double cx = width_ / 2;
  const double cy = height_ / 2;
  const double c = turn.cos;
  const double s = turn.sin;
  const double dx = 0.5 - cx;
  const double dy = y + 0.5 - cy;
  const int du = turn.stepU;
  const int dv = turn.stepV;
  // The centre of the row's first pixel in the picture, 16.16, then the
  // span's: a pixel's sample does not depend on where its span begins.
  int u = static_cast<int>(std::nearbyint((dx * c + dy * s + cx) * kFixedOne)) + span.begin * du;
  int v = static_cast<int>(std::nearbyint((-dx * s + dy * c + cy) * kFixedOne)) + span.begin * dv;
  const int uEnd = width_ << 16;
  const int vEnd = height_ << 16;
#if SAVERKIT_HAND_AVX2
  if (path_ != Path::Reference && hasAvx2()) {
    blendRowAvx2(bits_, stride_, width_, height_, u, v, du, dv, span.end - span.begin, row + span.begin);
    return;
  }
#endif
  for (int x = span.begin; x < span.end; ++x, u += du, v += dv) {
    if (u < 0 || u >= uEnd || v < 0 || v >= vEnd) continue;  // outside the turned picture
    const uint32_t hand = sample(u - 0x8000, v - 0x8000);
    if ((hand >> 24) == 0) continue;
    row[x] = underHand(hand, row[x]);
  }
}

}  // namespace overlays
