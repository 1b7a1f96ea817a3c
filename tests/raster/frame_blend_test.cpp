/*
 * Checks the row and frame blends of `trans` in two stages. The plain versions in trans::reference
 * are first compared with the exact rounded mean; then blendRow, fadeRow, blendRowByAlpha and the
 * whole-frame functions must equal those plain versions bit for bit. Output buffers are filled
 * with a guard value beforehand, so comparing past a row's width also catches stray writes.
 */
#include "frame_blend.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Fills the output before a blend; where it is still found afterwards, nothing wrote a different
// value.
constexpr quint32 kGuard = 0x12345678u;
// Both ends, where one picture should vanish, their neighbours, and the values around the middle.
constexpr int kAlphas[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};

// Pixels that reach the channels' ends: black, white, single channels at 0
// and 255, alphas that are not 255, then seeded noise.
std::vector<quint32> pixels(size_t count, quint32 seed) {
  static constexpr quint32 kEdges[] = {0x00000000u, 0xFFFFFFFFu, 0xFF000000u, 0x00FFFFFFu, 0xFFFF0000u,
                                       0xFF00FF00u, 0xFF0000FFu, 0x80FF00FFu, 0x7F00FF00u, 0x01010101u};
  QRandomGenerator random(seed);
  std::vector<quint32> out(count);
  // The seed also rotates the ten edge values, so two rows made with different seeds pair unlike
  // pixels at the same index: seed 1 starts with white, seed 2 with opaque black. Rows of up to
  // ten pixels hold edge values alone.
  for (size_t i = 0; i < count; ++i) out[i] = i < std::size(kEdges) ? kEdges[(i + seed) % std::size(kEdges)] : random.generate();
  return out;
}

// The reference itself: each channel the nearest integer to the exact
// weighted mean, for every pair of channel values and every alpha.
TEST(FrameBlend, ReferenceIsTheRoundedWeightedMean) {
  for (int alpha = 0; alpha <= 255; ++alpha) {
    for (quint32 over = 0; over <= 255; ++over) {
      quint32 unders[256];
      quint32 overs[256];
      quint32 out[256];
      for (quint32 under = 0; under <= 255; ++under) {
        // Green carries the pair the other way round from red and blue, so one pixel tests both
        // orders. The alpha byte of `unders` is 0, yet the wanted pixel is opaque.
        overs[under] = 0xFF000000u | over << 16 | under << 8 | over;
        unders[under] = under << 16 | over << 8 | under;
      }
      trans::reference::blendRow(overs, unders, out, 256, alpha);
      for (quint32 under = 0; under <= 255; ++under) {
        // No tie can arise, since 255 is odd and a whole number divided by it never ends in
        // exactly one half; the direction of rounding does not matter. With over 10, under 20 and
        // alpha 127 the mean is (1270 + 2560) / 255 = 15.02, so 15.
        const auto mean = [&](double o, double u) { return quint32(std::lround((o * alpha + u * (255 - alpha)) / 255)); };
        const quint32 want = 0xFF000000u | mean(over, under) << 16 | mean(under, over) << 8 | mean(over, under);
        ASSERT_EQ(out[under], want) << "alpha " << alpha << ", channels " << over << " and " << under;
      }
    }
  }
}

// Rows of every length around the vector width, at any alpha, give the
// reference's pixels, and write nothing past their end.
TEST(FrameBlend, RowsEqualTheReferenceAtEveryLengthAndAlpha) {
  for (const int count : {0, 1, 7, 8, 9, 15, 16, 17, 31, 33, 1921}) {
    const auto over = pixels(size_t(count), 1);
    const auto under = pixels(size_t(count), 2);
    for (const int alpha : kAlphas) {
      // One pixel longer than the row: comparing the whole vectors covers the guard behind the
      // last pixel. With a count of 0 that guard is all there is.
      std::vector<quint32> want(size_t(count) + 1, kGuard), got(size_t(count) + 1, kGuard);
      // Brings the three blends to one signature so that one loop runs them all. The lambdas
      // capture nothing, which lets them turn into plain function pointers, and they drop the
      // arguments their blend does not take.
      const struct {
        const char* name;
        void (*fast)(const quint32*, const quint32*, quint32*, int, int);
        void (*plain)(const quint32*, const quint32*, quint32*, int, int);
      } blends[] = {
          {"blendRow", trans::blendRow, trans::reference::blendRow},
          {"fadeRow", [](const quint32* o, const quint32*, quint32* out, int n, int a) { trans::fadeRow(o, out, n, a); },
           [](const quint32* o, const quint32*, quint32* out, int n, int a) { trans::reference::fadeRow(o, out, n, a); }},
          {"blendRowByAlpha",
           [](const quint32* o, const quint32* u, quint32* out, int n, int) { trans::blendRowByAlpha(o, u, out, n); },
           [](const quint32* o, const quint32* u, quint32* out, int n, int) {
             trans::reference::blendRowByAlpha(o, u, out, n);
           }},
      };
      for (const auto& blend : blends) {
        blend.plain(over.data(), under.data(), want.data(), count, alpha);
        blend.fast(over.data(), under.data(), got.data(), count, alpha);
        ASSERT_EQ(got, want) << blend.name << ", " << count << " pixels, alpha " << alpha;
      }
    }
  }
}

// Whole frames: aligned rows with a 32-byte stride take the streaming path,
// others the row path; both give the reference row by row and leave the
// padding past each row's width alone.
TEST(FrameBlend, FramesEqualTheReferenceOnEveryStrideAndAlignment) {
  // Strides of 8, 16, 40 and 1928 pixels are multiples of 32 bytes; 1 and 41 are not. Offsets of 1
  // and 3 move the rows off the boundary although the stride would fit. A width of 0 must leave
  // the whole buffer as it was.
  const struct {
    int width, height, stridePixels, outOffset;  // outOffset in pixels from a 32-byte boundary
  } cases[] = {
      {1, 1, 1, 0}, {7, 3, 8, 0}, {8, 2, 8, 0}, {9, 5, 16, 0}, {9, 5, 16, 1},
      {33, 3, 40, 0}, {33, 3, 41, 0}, {1921, 2, 1928, 0}, {1921, 2, 1928, 3}, {0, 3, 8, 0},
  };
  for (const auto& c : cases) {
    const size_t pixelsInFrame = size_t(c.stridePixels) * size_t(c.height);
    const auto over = pixels(pixelsInFrame, 3);
    const auto under = pixels(pixelsInFrame, 4);
    const qsizetype stride = qsizetype(c.stridePixels) * 4;
    // The 16 spare pixels make room for moving the start: up to 7 to reach the boundary and up to
    // 3 for the offset.
    std::vector<quint32> storage(pixelsInFrame + 16, kGuard);
    // Rounds the address up to a multiple of 32 by adding 31 and clearing the low five bits: one
    // ending in 0x04 becomes 0x23, then 0x20.
    const auto aligned = (reinterpret_cast<quintptr>(storage.data()) + 31) & ~quintptr(31);
    quint32* out = reinterpret_cast<quint32*>(aligned) + c.outOffset;
    for (const int alpha : kAlphas) {
      for (const bool fade : {false, true}) {
        // Filled again for each run; otherwise right pixels left by an earlier blend could hide
        // one that was not written.
        std::fill(storage.begin(), storage.end(), kGuard);
        const auto* o = reinterpret_cast<const uchar*>(over.data());
        if (fade) {
          trans::fadeFrame(o, reinterpret_cast<uchar*>(out), stride, c.width, c.height, alpha);
        } else {
          trans::blendFrame(o, reinterpret_cast<const uchar*>(under.data()), reinterpret_cast<uchar*>(out), stride,
                            c.width, c.height, alpha);
        }
        for (int y = 0; y < c.height; ++y) {
          const size_t row = size_t(y) * size_t(c.stridePixels);
          // A full stride long with only the first c.width pixels blended, so the comparison below
          // takes in the padding, which must still hold the guard.
          std::vector<quint32> want(size_t(c.stridePixels), kGuard);
          if (fade) {
            trans::reference::fadeRow(over.data() + row, want.data(), c.width, alpha);
          } else {
            trans::reference::blendRow(over.data() + row, under.data() + row, want.data(), c.width, alpha);
          }
          const std::vector<quint32> got(out + row, out + row + size_t(c.stridePixels));
          ASSERT_EQ(got, want) << (fade ? "fade " : "blend ") << c.width << "x" << c.height << " stride "
                               << c.stridePixels << " offset " << c.outOffset << " alpha " << alpha << " row " << y;
        }
      }
    }
  }
}

}  // namespace
