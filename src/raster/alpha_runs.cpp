#include "alpha_runs.h"

#include "cpu_features.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define SAVERKIT_RUNS_SIMD 1
#include <immintrin.h>
#else
#define SAVERKIT_RUNS_SIMD 0
#endif

namespace slideshow {

namespace {

// Runs shorter than this are blended pixel by pixel with their neighbours:
// switching kinds costs more than blending a few pixels, and the blend of a
// clear or an opaque pixel gives the same result as skipping or copying it.
constexpr int kShortestRun = 16;

// Two channels at once, in the 16-bit halves of a word: round(x / 255) of
// each half, exact for x up to 255².
inline uint32_t divide255Pairs(uint32_t sums) {
  sums += 0x00800080u;
  return ((sums + ((sums >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Channel by channel with saturation, as the vectorised paths add: a
// premultiplied pixel never needs it, a malformed one does not spill into
// its neighbour channel.
inline uint32_t addSaturated(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sum = ((a >> shift) & 0xFFu) + ((b >> shift) & 0xFFu);
    out |= std::min<uint32_t>(sum, 255u) << shift;
  }
  return out;
}

inline uint32_t overPixel(uint32_t over, uint32_t under) {
  const uint32_t inverse = 255 - (over >> 24);
  const uint32_t redBlue = divide255Pairs((under & 0x00FF00FFu) * inverse);
  const uint32_t alphaGreen = divide255Pairs(((under >> 8) & 0x00FF00FFu) * inverse);
  return addSaturated(over, redBlue | (alphaGreen << 8));
}

void blendRowPlain(const uint32_t* over, uint32_t* under, int count) {
  for (int i = 0; i < count; ++i) under[i] = overPixel(over[i], under[i]);
}

// For every k = 255 − alpha, a factor f with round(x × f / 32768) equal to
// round(x × k / 255) for every channel value x: one rounding multiply
// (vpmulhrsw) in place of a multiply, an add and a multiply-high. Found by
// trying the neighbours of k × 32768 / 255; every k has one.
const std::array<int16_t, 256>& roundingFactors() {
  static const std::array<int16_t, 256> factors = [] {
    std::array<int16_t, 256> table{};
    for (int k = 0; k < 256; ++k) {
      const int guess = static_cast<int>(std::lround(k * 32768.0 / 255.0));
      for (int offset = 0; offset <= 16; ++offset) {
        const int f = std::min(32767, guess + (offset % 2 ? -(offset + 1) / 2 : offset / 2));
        bool exact = f >= 0;
        for (int x = 0; x < 256 && exact; ++x) exact = ((x * f + 16384) >> 15) == (x * k * 2 + 255) / 510;
        if (exact) {
          table[static_cast<size_t>(k)] = static_cast<int16_t>(f);
          break;
        }
      }
    }
    return table;
  }();
  return factors;
}

#if SAVERKIT_RUNS_SIMD

// Eight pixels at a time in the 16-bit lanes of their red and blue, and of
// their alpha and green bytes: under × (255 − a) plus 128, times 257, high
// half, is the exact rounded division by 255. The last fewer than eight go
// through masked loads and stores, so a row costs no pixel-by-pixel tail.
__attribute__((target("avx2"))) inline __m256i blendEight(__m256i s, __m256i d) {
  // Each pixel's 255 − alpha in both 16-bit halves of its word; −128 clears a byte.
  const __m256i alphaBoth = _mm256_setr_epi8(3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128, 15,
                                             -128, 3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128,
                                             15, -128);
  const __m256i half = _mm256_set1_epi16(128);
  const __m256i by257 = _mm256_set1_epi16(257);
  const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
  const __m256i inverse = _mm256_shuffle_epi8(_mm256_xor_si256(s, _mm256_set1_epi32(-1)), alphaBoth);
  __m256i redBlue = _mm256_mullo_epi16(_mm256_and_si256(d, lowBytes), inverse);
  __m256i alphaGreen = _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), inverse);
  redBlue = _mm256_mulhi_epu16(_mm256_add_epi16(redBlue, half), by257);
  alphaGreen = _mm256_mulhi_epu16(_mm256_add_epi16(alphaGreen, half), by257);
  return _mm256_adds_epu8(_mm256_or_si256(redBlue, _mm256_slli_epi16(alphaGreen, 8)), s);
}

// Eight pixels of one alpha: the rounding factor is the same in every lane,
// so the channels need not be paired by kind. Widened to 16 bits and packed
// back, a byte takes six operations a vector instead of seven (measured
// faster on the machines at hand; the sums are the same).
__attribute__((target("avx2"))) inline __m256i blendEightUniform(__m256i s, __m256i d, __m256i factor) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low = _mm256_mulhrs_epi16(_mm256_unpacklo_epi8(d, zero), factor);
  const __m256i high = _mm256_mulhrs_epi16(_mm256_unpackhi_epi8(d, zero), factor);
  return _mm256_adds_epu8(_mm256_packus_epi16(low, high), s);
}

__attribute__((target("avx2"))) void blendUniformRowAvx2(const uint32_t* over, uint32_t* under, int count,
                                                         int16_t factorValue) {
  const __m256i factor = _mm256_set1_epi16(factorValue);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(over + i));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(under + i), blendEightUniform(s, d, factor));
  }
  if (i == count) return;
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lanes);
  const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(over + i), mask);
  const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(under + i), mask);
  _mm256_maskstore_epi32(reinterpret_cast<int*>(under + i), mask, blendEightUniform(s, d, factor));
}

__attribute__((target("avx2"))) void blendRowAvx2(const uint32_t* over, uint32_t* under, int count) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(over + i));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(under + i), blendEight(s, d));
  }
  if (i == count) return;
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lanes);
  const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(over + i), mask);
  const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(under + i), mask);
  _mm256_maskstore_epi32(reinterpret_cast<int*>(under + i), mask, blendEight(s, d));
}

#endif

AlphaRuns::Path widestPath() {
  static const AlphaRuns::Path widest =
      AlphaRuns::pathAvailable(AlphaRuns::Path::Avx2) ? AlphaRuns::Path::Avx2 : AlphaRuns::Path::Reference;
  return widest;
}

AlphaRuns::Kind kindOf(uint32_t alpha) {
  return alpha == 0 ? AlphaRuns::Kind::Clear : alpha == 255 ? AlphaRuns::Kind::Opaque : AlphaRuns::Kind::Uniform;
}

}  // namespace

bool AlphaRuns::pathAvailable(Path path) {
  switch (path) {
    case Path::Automatic:
    case Path::Reference:
      return true;
#if SAVERKIT_RUNS_SIMD
    case Path::Avx2:
      return raster::hasAvx2();
#else
    default:
      return false;
#endif
  }
  return false;
}

namespace {

AlphaRuns::Path resolved(AlphaRuns::Path path) {
  return path == AlphaRuns::Path::Automatic || !AlphaRuns::pathAvailable(path) ? widestPath() : path;
}

// The row blends on a path already resolved: a blend picks its path once,
// not once a run.
inline void blendResolved(const uint32_t* over, uint32_t* under, int count, AlphaRuns::Path path) {
#if SAVERKIT_RUNS_SIMD
  if (path == AlphaRuns::Path::Avx2) return blendRowAvx2(over, under, count);
#endif
  blendRowPlain(over, under, count);
}

inline void blendUniformResolved(const uint32_t* over, uint32_t* under, int count, uint8_t alpha,
                                 AlphaRuns::Path path, const std::array<int16_t, 256>& factors) {
#if SAVERKIT_RUNS_SIMD
  if (path == AlphaRuns::Path::Avx2) return blendUniformRowAvx2(over, under, count, factors[255u - alpha]);
#endif
  (void)alpha;
  (void)factors;
  blendRowPlain(over, under, count);
}

}  // namespace

void AlphaRuns::blendRow(const uint32_t* over, uint32_t* under, int count, Path path) {
  blendResolved(over, under, count, resolved(path));
}

void AlphaRuns::blendUniformRow(const uint32_t* over, uint32_t* under, int count, uint8_t alpha, Path path) {
  blendUniformResolved(over, under, count, alpha, resolved(path), roundingFactors());
}

AlphaRuns::AlphaRuns(const QImage& picture) : size_(picture.size()) {
  if (picture.isNull()) {
    size_ = QSize();
    return;
  }
  const bool opaque = picture.format() == QImage::Format_RGB32;
  rowStart_.reserve(static_cast<size_t>(size_.height()) + 1);
  std::vector<Run> row;
  for (int y = 0; y < size_.height(); ++y) {
    rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
    row.clear();
    const auto* line = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
    for (int x = 0; x < size_.width(); ++x) {
      const uint32_t alpha = opaque ? 255u : line[x] >> 24;
      if (!row.empty() && row.back().alpha == alpha) {
        ++row.back().length;
      } else {
        row.push_back({x, 1, kindOf(alpha), static_cast<uint8_t>(alpha)});
      }
    }
    // Short runs blend pixel by pixel with their neighbours; a clear run at
    // either end of the row (the margin beside a round face) has a neighbour
    // on one side only and is skipped, not blended.
    if (row.size() > 1) {
      for (Run& run : row) {
        const bool atAnEnd = &run == &row.front() || &run == &row.back();
        if (run.length < kShortestRun && !(atAnEnd && run.kind == Kind::Clear)) run.kind = Kind::Translucent;
      }
    }
    for (const Run& run : row) {
      const bool joins = rowStart_.back() < runs_.size() && runs_.back().kind == run.kind &&
                         (run.kind == Kind::Translucent || runs_.back().alpha == run.alpha);
      if (joins) {
        runs_.back().length += run.length;
      } else {
        runs_.push_back(run);
      }
    }
  }
  rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
}

void AlphaRuns::blend(const QImage& picture, QImage& target, QPoint at) const {
  if (isEmpty() || picture.size() != size_ || target.isNull()) return;
  const QRect clip = QRect(at, size_).intersected(target.rect());
  if (clip.isEmpty()) return;
  const QImage::Format format = target.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) {
    QPainter painter(&target);
    painter.drawImage(at, picture);
    return;
  }
  const int left = clip.left() - at.x();
  const int right = clip.right() + 1 - at.x();
  const Path path = resolved(path_);
  const std::array<int16_t, 256>& factors = roundingFactors();
  // Once per blend: scanLine() checks for a shared image on every call.
  const uchar* const sourceBits = picture.constBits();
  const qsizetype sourceStride = picture.bytesPerLine();
  uchar* const targetBits = target.bits();
  const qsizetype targetStride = target.bytesPerLine();
  for (int y = clip.top(); y <= clip.bottom(); ++y) {
    const int row = y - at.y();
    const auto* source = reinterpret_cast<const uint32_t*>(sourceBits + sourceStride * row);
    auto* destination = reinterpret_cast<uint32_t*>(targetBits + targetStride * y) + at.x();
    for (const Run* run = rowBegin(row); run != rowEnd(row); ++run) {
      const int from = std::max(run->start, left);
      const int to = std::min(run->start + run->length, right);
      if (from >= to || run->kind == Kind::Clear) continue;
      if (run->kind == Kind::Opaque) {
        std::memcpy(destination + from, source + from, static_cast<size_t>(to - from) * sizeof(uint32_t));
      } else if (run->kind == Kind::Uniform) {
        blendUniformResolved(source + from, destination + from, to - from, run->alpha, path, factors);
      } else {
        blendResolved(source + from, destination + from, to - from, path);
      }
    }
  }
}

}  // namespace slideshow
