#include "frame_blend.h"

#include <cstdint>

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

}  // namespace

// target_clones: the loops vectorise for AVX2 where the processor has it
// and stay plain elsewhere, without building for one processor.
__attribute__((target_clones("avx2", "default"))) void blendRow(const quint32* over, const quint32* under,
                                                                 quint32* out, int count, int alpha) {
  const auto a = static_cast<uint32_t>(alpha);
  for (int i = 0; i < count; ++i) out[i] = blendPixel(over[i], under[i], a);
}

__attribute__((target_clones("avx2", "default"))) void fadeRow(const quint32* over, quint32* out, int count,
                                                                int alpha) {
  const auto a = static_cast<uint32_t>(alpha);
  for (int i = 0; i < count; ++i) out[i] = blendPixel(over[i], 0, a);
}

__attribute__((target_clones("avx2", "default"))) void blendRowByAlpha(const quint32* over, const quint32* under,
                                                                        quint32* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = blendPixel(over[i], under[i], over[i] >> 24);
}

}  // namespace trans
