#include "frame_blend.h"

#include "cpu_features.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define SAVERKIT_BLEND_AVX2 1
#include <immintrin.h>
#else
#define SAVERKIT_BLEND_AVX2 0
#endif

namespace trans {

namespace {

// Two channels at once, in the 16-bit halves of a word: round(x / 255) of
// each half as (x + 128 + ((x + 128) >> 8)) >> 8, exact for x up to 255².
inline uint32_t divide255Pairs(uint32_t sums) {
  sums += 0x00800080u;
  return ((sums + ((sums >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

inline uint32_t blendPixel(uint32_t over, uint32_t under, uint32_t alpha) {
  const uint32_t inverse = 255 - alpha;
  const uint32_t redBlue = divide255Pairs((over & 0x00FF00FFu) * alpha + (under & 0x00FF00FFu) * inverse);
  const uint32_t green = divide255Pairs(((over >> 8) & 0x000000FFu) * alpha + ((under >> 8) & 0x000000FFu) * inverse);
  return 0xFF000000u | redBlue | (green << 8);
}

void blendRowPlain(const quint32* over, const quint32* under, quint32* out, int count, int alpha) {
  const auto a = static_cast<uint32_t>(alpha);
  for (int i = 0; i < count; ++i) out[i] = blendPixel(over[i], under[i], a);
}

void fadeRowPlain(const quint32* over, quint32* out, int count, int alpha) {
  const auto a = static_cast<uint32_t>(alpha);
  for (int i = 0; i < count; ++i) out[i] = blendPixel(over[i], 0, a);
}

#if SAVERKIT_BLEND_AVX2

// Eight pixels at a time, each channel in a 16-bit lane: the sum of the two
// products plus 128, times 257, high half, is the same rounded division by
// 255 as divide255Pairs. Half the multiplies of the 32-bit lanes the
// compiler picks for the plain loop, which matters when the frames come
// from the cache.
template <bool Stream>
__attribute__((target("avx2"))) inline void storePixels(quint32* out, __m256i pixels) {
  if constexpr (Stream) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out), pixels);
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), pixels);
  }
}

// The weighted sums of eight pixels' channels (16-bit lanes, unpacked low
// and high halves) divided by 255, rounded, packed back and made opaque.
__attribute__((target("avx2"))) inline __m256i packDividedBy255(__m256i low, __m256i high) {
  const __m256i half = _mm256_set1_epi16(128);
  const __m256i by257 = _mm256_set1_epi16(257);
  low = _mm256_mulhi_epu16(_mm256_add_epi16(low, half), by257);
  high = _mm256_mulhi_epu16(_mm256_add_epi16(high, half), by257);
  return _mm256_or_si256(_mm256_packus_epi16(low, high), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

template <bool Stream>
__attribute__((target("avx2"))) void blendRowAvx2(const quint32* over, const quint32* under, quint32* out, int count,
                                                  int alpha) {
  const __m256i overWeight = _mm256_set1_epi16(static_cast<short>(alpha));
  const __m256i underWeight = _mm256_set1_epi16(static_cast<short>(255 - alpha));
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(over + i));
    const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i));
    const __m256i low = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(o, zero), overWeight),
                                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(u, zero), underWeight));
    const __m256i high = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(o, zero), overWeight),
                                          _mm256_mullo_epi16(_mm256_unpackhi_epi8(u, zero), underWeight));
    storePixels<Stream>(out + i, packDividedBy255(low, high));
  }
  blendRowPlain(over + i, under + i, out + i, count - i, alpha);
}

__attribute__((target("avx2"))) void fadeRowAvx2(const quint32* over, quint32* out, int count, int alpha) {
  const __m256i overWeight = _mm256_set1_epi16(static_cast<short>(alpha));
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(over + i));
    storePixels<false>(out + i, packDividedBy255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(o, zero), overWeight),
                                                 _mm256_mullo_epi16(_mm256_unpackhi_epi8(o, zero), overWeight)));
  }
  fadeRowPlain(over + i, out + i, count - i, alpha);
}

bool hasAvx2() {
  return raster::hasAvx2();
}

// A crossfade's frames are written past the cache: the frame is shown, not
// read back, and the two frames it is blended from stay cached for the next
// step.
bool streams(const uchar* out, qsizetype stride) {
  return hasAvx2() && reinterpret_cast<quintptr>(out) % 32 == 0 && stride % 32 == 0;
}

#endif

}  // namespace

void blendRow(const quint32* over, const quint32* under, quint32* out, int count, int alpha) {
#if SAVERKIT_BLEND_AVX2
  if (hasAvx2()) return blendRowAvx2<false>(over, under, out, count, alpha);
#endif
  blendRowPlain(over, under, out, count, alpha);
}

void fadeRow(const quint32* over, quint32* out, int count, int alpha) {
#if SAVERKIT_BLEND_AVX2
  if (hasAvx2()) return fadeRowAvx2(over, out, count, alpha);
#endif
  fadeRowPlain(over, out, count, alpha);
}

void blendFrame(const uchar* over, const uchar* under, uchar* out, qsizetype stride, int width, int height,
                int alpha) {
#if SAVERKIT_BLEND_AVX2
  if (streams(out, stride)) {
    for (int y = 0; y < height; ++y) {
      blendRowAvx2<true>(reinterpret_cast<const quint32*>(over + stride * y),
                         reinterpret_cast<const quint32*>(under + stride * y),
                         reinterpret_cast<quint32*>(out + stride * y), width, alpha);
    }
    _mm_sfence();  // the streamed stores are seen before the frame is handed on
    return;
  }
#endif
  for (int y = 0; y < height; ++y) {
    blendRow(reinterpret_cast<const quint32*>(over + stride * y), reinterpret_cast<const quint32*>(under + stride * y),
             reinterpret_cast<quint32*>(out + stride * y), width, alpha);
  }
}

// A fade over black reads one frame and writes another: at 1080p its frames
// stay in the cache, where streaming past it would only cost.
void fadeFrame(const uchar* over, uchar* out, qsizetype stride, int width, int height, int alpha) {
  for (int y = 0; y < height; ++y) {
    fadeRow(reinterpret_cast<const quint32*>(over + stride * y), reinterpret_cast<quint32*>(out + stride * y), width,
            alpha);
  }
}

// target_clones: the loop vectorises for AVX2 where the processor has it
// and stays plain elsewhere, without building for one processor.
__attribute__((target_clones("avx2", "default"))) void blendRowByAlpha(const quint32* over, const quint32* under,
                                                                        quint32* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = blendPixel(over[i], under[i], over[i] >> 24);
}

namespace reference {
namespace {

// round((over × a + under × (255 − a)) / 255) of one channel; no sum lies
// half-way between two multiples of 255, so rounding up at a half is exact.
uint32_t channel(uint32_t over, uint32_t under, uint32_t alpha) {
  return (over * alpha + under * (255 - alpha) + 127) / 255;
}

uint32_t pixel(uint32_t over, uint32_t under, uint32_t alpha) {
  uint32_t out = 0xFF000000u;
  for (const int shift : {0, 8, 16}) out |= channel((over >> shift) & 0xFF, (under >> shift) & 0xFF, alpha) << shift;
  return out;
}

}  // namespace

void blendRow(const quint32* over, const quint32* under, quint32* out, int count, int alpha) {
  for (int i = 0; i < count; ++i) out[i] = pixel(over[i], under[i], uint32_t(alpha));
}

void fadeRow(const quint32* over, quint32* out, int count, int alpha) {
  for (int i = 0; i < count; ++i) out[i] = pixel(over[i], 0, uint32_t(alpha));
}

void blendRowByAlpha(const quint32* over, const quint32* under, quint32* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = pixel(over[i], under[i], over[i] >> 24);
}

}  // namespace reference

}  // namespace trans
