#include "bilinear_affine.h"

#include "background_row.h"
#include "bilinear_fixed_point.h"
#include "cpu_features.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace slideshow {
namespace {

using namespace bilinear;

// One row's sampling, shared by both paths.
struct RowJob {
  const uint32_t* picture;  // the padded picture
  int pictureStride;        // in pixels
  const uint32_t* pictureEnd;
  const uint32_t* background;
  uint32_t* target;
  int first, end;  // the span of target pixels the picture may reach
  int32_t u, v;    // fixed-point sample position of pixel `first`
  int32_t du, dv;  // per pixel
};

inline uint32_t div255(uint32_t t) {
  t += 128;
  return (t + (t >> 8)) >> 8;
}

// The filtered, premultiplied picture over the opaque background pixel.
inline uint32_t samplePixel(const uint32_t* picture, int stride, int32_t u, int32_t v, uint32_t background) {
  const int xi = u >> kFractionBits, yi = v >> kFractionBits;
  const uint32_t fx = (uint32_t(u) >> kWeightShift) & (kWeightOne - 1);
  const uint32_t fy = (uint32_t(v) >> kWeightShift) & (kWeightOne - 1);
  const uint32_t* p = picture + qsizetype(yi) * stride + xi;
  const uint32_t a = p[0], b = p[1], c = p[stride], d = p[stride + 1];
  uint32_t sample = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t va = ((a >> shift) & 0xFF) * (kWeightOne - fy) + ((c >> shift) & 0xFF) * fy;
    const uint32_t vb = ((b >> shift) & 0xFF) * (kWeightOne - fy) + ((d >> shift) & 0xFF) * fy;
    sample |= ((va * (kWeightOne - fx) + vb * fx + kRound) >> (2 * kWeightBits)) << shift;
  }
  const uint32_t alpha = sample >> 24;
  if (alpha == 0xFF) return sample;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t channel = ((sample >> shift) & 0xFF) + div255(((background >> shift) & 0xFF) * (255 - alpha));
    out |= channel << shift;
  }
  return out;
}

void referenceSpan(const RowJob& job, int from, int to) {
  for (int x = from; x < to; ++x) {
    const int32_t i = x - job.first;
    const auto u = int32_t(job.u + int64_t(i) * job.du), v = int32_t(job.v + int64_t(i) * job.dv);
    job.target[x] = samplePixel(job.picture, job.pictureStride, u, v, job.background[x]);
  }
}

#ifdef SAVERKIT_X86
// A tilted picture is read along a slanting line: each target row takes a
// few texels from each of many picture rows, too few for the processor to
// see a stream and fetch ahead. The next target rows read the picture rows
// just below, so the texels there are fetched now, one cache line per call,
// and are at hand when those rows come.
inline void prefetchRowsAhead(const RowJob& job, const uint32_t* texel) {
  const qsizetype ahead = 3 * qsizetype(job.pictureStride);
  if (job.pictureEnd - texel > ahead) _mm_prefetch(reinterpret_cast<const char*>(texel + ahead), _MM_HINT_T0);
}

// Premultiplied pixels over opaque ones, four channels of 16 bits each:
// s + bg × (255 − alpha) / 255, rounded like div255().
__attribute__((target("avx2"))) inline __m256i blendOver16(__m256i s16, __m256i bg16) {
  // The alpha word of each pixel, repeated over its four channels.
  const __m256i alphaWords = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6,
                                              7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
  const __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(255), _mm256_shuffle_epi8(s16, alphaWords));
  __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(bg16, inverse), _mm256_set1_epi16(128));
  t = _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
  return _mm256_add_epi16(s16, t);
}

// Eight premultiplied pixels, partly transparent (the picture's edge), over
// the opaque background pixels at `background`.
__attribute__((target("avx2"))) inline __m256i overBackground(__m256i pixels, const uint32_t* background) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i bg = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(background));
  const __m256i low = blendOver16(_mm256_unpacklo_epi8(pixels, zero), _mm256_unpacklo_epi8(bg, zero));
  const __m256i high = blendOver16(_mm256_unpackhi_epi8(pixels, zero), _mm256_unpackhi_epi8(bg, zero));
  return _mm256_or_si256(_mm256_packus_epi16(low, high), _mm256_set1_epi32(int(0xFF000000u)));
}

// One pair of pixels (k, k + 4), one per 128-bit lane. Each lane loads the
// two texels of the upper row and the two of the lower row and orders their
// bytes so that one multiply-add gives, per channel, the vertical blends of
// the left and of the right texel column side by side, and a second one the
// horizontal blend of those.
template <int K>
__attribute__((target("avx2"))) inline __m256i samplePair(const uint32_t* upper, const uint32_t* lower,
                                                          const int32_t* offsets, __m256i wy, __m256i wx) {
  // Both rows are addressed from the same offset, so the loads need no
  // address arithmetic of their own.
  const auto quad = [upper, lower](int32_t offset) {
    const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper + offset));
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(top), reinterpret_cast<const double*>(lower + offset)));
  };
  const __m128i low = quad(offsets[K]);
  const __m128i high = quad(offsets[K + 4]);
  // Bytes a0 c0 b0 d0 a1 c1 b1 d1 …: upper-left, lower-left, upper-right, lower-right per channel.
  const __m256i order = _mm256_setr_epi8(0, 8, 4, 12, 1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15, 0, 8, 4, 12, 1, 9, 5,
                                         13, 2, 10, 6, 14, 3, 11, 7, 15);
  const __m256i texels = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), order);
  constexpr int kBroadcast = K * 0x55;  // dword K of each lane: pixel K below, K + 4 above
  const __m256i vertical = _mm256_maddubs_epi16(texels, _mm256_shuffle_epi32(wy, kBroadcast));
  const __m256i both = _mm256_madd_epi16(vertical, _mm256_shuffle_epi32(wx, kBroadcast));
  return _mm256_srli_epi32(_mm256_add_epi32(both, _mm256_set1_epi32(kRound)), 2 * kWeightBits);
}

// Eight pixels at a time from `from` up to `to`; returns where it stopped.
// Where every sample is known to be opaque (`Opaque`), no pixel needs the
// background; elsewhere groups that are not all opaque are blended over it.
template <bool Opaque>
__attribute__((target("avx2"))) int avx2Span(const RowJob& job, int from, int to) {
  const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // Steps too large for 32 bits leave no span of eight pixels to use them.
  const __m256i step8u = _mm256_set1_epi32(int32_t(int64_t(job.du) * 8));
  const __m256i step8v = _mm256_set1_epi32(int32_t(int64_t(job.dv) * 8));
  const int32_t startU = int32_t(job.u + int64_t(from - job.first) * job.du);
  const int32_t startV = int32_t(job.v + int64_t(from - job.first) * job.dv);
  __m256i u = _mm256_add_epi32(_mm256_set1_epi32(startU), _mm256_mullo_epi32(iota, _mm256_set1_epi32(job.du)));
  __m256i v = _mm256_add_epi32(_mm256_set1_epi32(startV), _mm256_mullo_epi32(iota, _mm256_set1_epi32(job.dv)));
  const __m256i stride = _mm256_set1_epi32(job.pictureStride);
  const __m256i weightMask = _mm256_set1_epi32(kWeightOne - 1);
  const __m256i weightOne = _mm256_set1_epi32(kWeightOne);
  const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
  const uint32_t* picture = job.picture;
  const uint32_t* below = job.picture + job.pictureStride;
  alignas(32) int32_t offsets[8];
  int x = from;
  for (; x + 8 <= to; x += 8) {
    const __m256i xi = _mm256_srai_epi32(u, kFractionBits), yi = _mm256_srai_epi32(v, kFractionBits);
    const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(u, kWeightShift), weightMask);
    const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(v, kWeightShift), weightMask);
    // Vertical weights as bytes (64 − fy, fy) twice per dword; horizontal as words (64 − fx, fx).
    const __m256i wy16 = _mm256_or_si256(_mm256_sub_epi32(weightOne, fy), _mm256_slli_epi32(fy, 8));
    const __m256i wy = _mm256_or_si256(wy16, _mm256_slli_epi32(wy16, 16));
    const __m256i wx = _mm256_or_si256(_mm256_sub_epi32(weightOne, fx), _mm256_slli_epi32(fx, 16));
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), _mm256_add_epi32(_mm256_mullo_epi32(yi, stride), xi));
    // Read back from memory one by one: cheaper than taking the lanes apart.
    asm volatile("" ::: "memory");
    prefetchRowsAhead(job, picture + offsets[0]);
    const __m256i h0 = samplePair<0>(picture, below, offsets, wy, wx);
    const __m256i h1 = samplePair<1>(picture, below, offsets, wy, wx);
    const __m256i h2 = samplePair<2>(picture, below, offsets, wy, wx);
    const __m256i h3 = samplePair<3>(picture, below, offsets, wy, wx);
    // Lane 0 ends as pixels 0…3, lane 1 as pixels 4…7.
    const __m256i pixels = _mm256_packus_epi16(_mm256_packs_epi32(h0, h1), _mm256_packs_epi32(h2, h3));
    __m256i* out = reinterpret_cast<__m256i*>(job.target + x);
    if (Opaque ||
        _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(pixels, opaque), opaque)) == -1) {
      _mm256_storeu_si256(out, pixels);
    } else {
      _mm256_storeu_si256(out, overBackground(pixels, job.background + x));
    }
    u = _mm256_add_epi32(u, step8u);
    v = _mm256_add_epi32(v, step8v);
  }
  return x;
}

// GCC 12 warns that the undefined vectors its AVX-512 shift and set
// intrinsics start from may be used uninitialized; they are not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Each sample's left and right texels of one picture row, picked from the
// row's 32 texels starting at `line` (the texels past the row's end, read
// from the next row, are never picked).
struct TexelRow {
  __m512i left, right;
};

__attribute__((target("avx2,avx512f,avx512bw"))) inline void loadTexelRow(const uint32_t* line, __m512i left,
                                                                           __m512i right, TexelRow& row) {
  const __m512i low = _mm512_loadu_si512(line);
  const __m512i high = _mm512_loadu_si512(line + 16);
  row.left = _mm512_permutex2var_epi32(low, left, high);
  row.right = _mm512_permutex2var_epi32(low, right, high);
}

// The horizontal blend of vertical blends (pairs of words), rounded to bytes' range.
__attribute__((target("avx2,avx512f,avx512bw"))) inline __m512i horizontal(__m512i pairs, __m512i weights) {
  return _mm512_srli_epi32(_mm512_add_epi32(_mm512_madd_epi16(pairs, weights), _mm512_set1_epi32(kRound)),
                           2 * kWeightBits);
}

// Sixteen pixels at a time. Where the sixteen samples fall within a window
// of 32 texels on two neighbouring pairs of rows (the usual case for a slow
// zoom with a slight tilt), the texels come from a few row loads and
// in-register permutes instead of one pair of loads per pixel; other groups
// go through the AVX2 loop above. The weights and sums are those of the
// other paths, so the frames are equal bit for bit.
template <bool Opaque>
__attribute__((target("avx2,avx512f,avx512bw"))) int avx512Span(const RowJob& job, int from, int to) {
  const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i stepU = _mm512_set1_epi32(job.du), stepV = _mm512_set1_epi32(job.dv);
  const __m512i weightMask = _mm512_set1_epi32(kWeightOne - 1);
  const __m512i weightOne = _mm512_set1_epi32(kWeightOne);
  const __m512i one = _mm512_set1_epi32(1);
  const __m512i opaque = _mm512_set1_epi32(int(0xFF000000u));
  const int stride = job.pictureStride;
  // Positions in 32 bits, advanced by addition: the same values as the
  // other paths' products, as all of them wrap alike.
  const int64_t start = from - job.first;
  auto firstU = int32_t(job.u + start * job.du), firstV = int32_t(job.v + start * job.dv);
  const auto lastFromFirstU = int32_t(int64_t(job.du) * 15), lastFromFirstV = int32_t(int64_t(job.dv) * 15);
  const auto groupU = int32_t(int64_t(job.du) * 16), groupV = int32_t(int64_t(job.dv) * 16);
  __m512i u = _mm512_add_epi32(_mm512_set1_epi32(firstU), _mm512_mullo_epi32(iota, stepU));
  __m512i v = _mm512_add_epi32(_mm512_set1_epi32(firstV), _mm512_mullo_epi32(iota, stepV));
  const __m512i stepGroupU = _mm512_set1_epi32(groupU), stepGroupV = _mm512_set1_epi32(groupV);
  int x = from;
  for (; x + 16 <= to; x += 16, firstU = int32_t(uint32_t(firstU) + uint32_t(groupU)),
                       firstV = int32_t(uint32_t(firstV) + uint32_t(groupV)), u = _mm512_add_epi32(u, stepGroupU),
                       v = _mm512_add_epi32(v, stepGroupV)) {
    // The first and last samples of the group bound all of them, since the
    // positions move linearly along the row.
    const auto lastU = int32_t(uint32_t(firstU) + uint32_t(lastFromFirstU));
    const auto lastV = int32_t(uint32_t(firstV) + uint32_t(lastFromFirstV));
    const int xLow = std::min(firstU, lastU) >> kFractionBits, xHigh = std::max(firstU, lastU) >> kFractionBits;
    const int yLow = std::min(firstV, lastV) >> kFractionBits, yHigh = std::max(firstV, lastV) >> kFractionBits;
    // Three rows of 32 texels from the top-left texel: all inside the
    // picture's memory except near its bottom-right corner.
    const uint32_t* base = job.picture + qsizetype(yLow) * stride + xLow;
    if (xHigh - xLow > 30 || yHigh - yLow > 1 || job.pictureEnd - base < 2 * qsizetype(stride) + 32) {
      avx2Span<Opaque>(job, x, x + 16);
      continue;
    }
    const __m512i yi = _mm512_srai_epi32(v, kFractionBits);
    const __m512i left = _mm512_sub_epi32(_mm512_srai_epi32(u, kFractionBits), _mm512_set1_epi32(xLow));
    const __m512i right = _mm512_add_epi32(left, one);
    prefetchRowsAhead(job, base);
    prefetchRowsAhead(job, base + 16);
    TexelRow row0, row1;
    loadTexelRow(base, left, right, row0);
    loadTexelRow(base + stride, left, right, row1);
    __m512i a = row0.left, b = row0.right, c = row1.left, d = row1.right;
    if (yHigh != yLow) {
      // Samples on the next row pair take their upper texels from row 1
      // and their lower ones from row 2.
      TexelRow row2;
      loadTexelRow(base + 2 * qsizetype(stride), left, right, row2);
      const __mmask16 next = _mm512_cmpneq_epi32_mask(yi, _mm512_set1_epi32(yLow));
      a = _mm512_mask_blend_epi32(next, a, c);
      b = _mm512_mask_blend_epi32(next, b, d);
      c = _mm512_mask_blend_epi32(next, c, row2.left);
      d = _mm512_mask_blend_epi32(next, d, row2.right);
    }
    const __m512i fx = _mm512_and_si512(_mm512_srli_epi32(u, kWeightShift), weightMask);
    const __m512i fy = _mm512_and_si512(_mm512_srli_epi32(v, kWeightShift), weightMask);
    // Vertical weights as bytes (64 − fy, fy) per channel, horizontal ones as words (64 − fx, fx).
    const __m512i wy16 = _mm512_or_si512(_mm512_sub_epi32(weightOne, fy), _mm512_slli_epi32(fy, 8));
    const __m512i wy = _mm512_or_si512(wy16, _mm512_slli_epi32(wy16, 16));
    const __m512i wx = _mm512_or_si512(_mm512_sub_epi32(weightOne, fx), _mm512_slli_epi32(fx, 16));
    // Per 128-bit lane, "low" holds pixels 0 and 1 of the lane, "high" 2 and 3.
    const __m512i leftLow = _mm512_maddubs_epi16(_mm512_unpacklo_epi8(a, c), _mm512_unpacklo_epi32(wy, wy));
    const __m512i leftHigh = _mm512_maddubs_epi16(_mm512_unpackhi_epi8(a, c), _mm512_unpackhi_epi32(wy, wy));
    const __m512i rightLow = _mm512_maddubs_epi16(_mm512_unpacklo_epi8(b, d), _mm512_unpacklo_epi32(wy, wy));
    const __m512i rightHigh = _mm512_maddubs_epi16(_mm512_unpackhi_epi8(b, d), _mm512_unpackhi_epi32(wy, wy));
    const __m512i p0 = horizontal(_mm512_unpacklo_epi16(leftLow, rightLow), _mm512_shuffle_epi32(wx, _MM_PERM_AAAA));
    const __m512i p1 = horizontal(_mm512_unpackhi_epi16(leftLow, rightLow), _mm512_shuffle_epi32(wx, _MM_PERM_BBBB));
    const __m512i p2 =
        horizontal(_mm512_unpacklo_epi16(leftHigh, rightHigh), _mm512_shuffle_epi32(wx, _MM_PERM_CCCC));
    const __m512i p3 =
        horizontal(_mm512_unpackhi_epi16(leftHigh, rightHigh), _mm512_shuffle_epi32(wx, _MM_PERM_DDDD));
    const __m512i pixels = _mm512_packus_epi16(_mm512_packs_epi32(p0, p1), _mm512_packs_epi32(p2, p3));
    uint32_t* out = job.target + x;
    if (Opaque || _mm512_cmpeq_epi32_mask(_mm512_and_si512(pixels, opaque), opaque) == 0xFFFF) {
      _mm512_storeu_si512(out, pixels);
    } else {
      for (int half = 0; half < 2; ++half) {
        const __m256i eight = half == 0 ? _mm512_castsi512_si256(pixels) : _mm512_extracti64x4_epi64(pixels, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * half),
                            overBackground(eight, job.background + x + 8 * half));
      }
    }
  }
  return x;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// The one-pixel edge around the picture takes the nearest picture pixel.
void repeatEdges(QImage& padded) {
  const int width = padded.width(), height = padded.height();
  for (int y = 1; y < height - 1; ++y) {
    auto* line = reinterpret_cast<uint32_t*>(padded.scanLine(y));
    line[0] = line[1];
    line[width - 1] = line[width - 2];
  }
  std::memcpy(padded.scanLine(0), padded.constScanLine(1), size_t(width) * 4);
  std::memcpy(padded.scanLine(height - 1), padded.constScanLine(height - 2), size_t(width) * 4);
}

// Target pixels from `from` to `to` of the row, the widest way the path
// allows, the pixels left over by the vector loops one by one.
template <bool Opaque>
void drawSpan(BilinearAffine::Path path, const RowJob& job, int from, int to) {
#ifdef SAVERKIT_X86
  if (path == BilinearAffine::Path::Avx512) from = avx512Span<Opaque>(job, from, to);
  if (path == BilinearAffine::Path::Avx512 || path == BilinearAffine::Path::Avx2) {
    from = avx2Span<Opaque>(job, from, to);
  }
#endif
  referenceSpan(job, from, to);
}

bool allOpaque(const QImage& image, const QRect& rect) {
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if ((line[x] >> 24) != 0xFF) return false;
    }
  }
  return true;
}

}  // namespace

BilinearAffine::BilinearAffine() = default;
BilinearAffine::~BilinearAffine() = default;

bool BilinearAffine::pathAvailable(Path path) {
  switch (path) {
    case Path::Automatic:
    case Path::Reference:
      return true;
#ifdef SAVERKIT_X86
    case Path::Avx2:
      return raster::hasAvx2();
    case Path::Avx512:
      return raster::hasAvx512bw();
#else
    default:
      return false;
#endif
  }
  return false;
}

BilinearAffine::Path BilinearAffine::widestPath() {
  for (const Path path : {Path::Avx512, Path::Avx2}) {
    if (pathAvailable(path)) return path;
  }
  return Path::Reference;
}

QSize BilinearAffine::pictureSize() const {
  return padded_.isNull() ? QSize() : QSize(padded_.width() - 2, padded_.height() - 2);
}

BilinearAffine::PaddedPicture BilinearAffine::pad(const QImage& picture, Edge edge, QImage reuse) {
  PaddedPicture result;
  result.edge = edge;
  if (picture.isNull()) return result;
  const QSize size(picture.width() + 2, picture.height() + 2);
  QImage& padded = result.padded;
  // The same size as the previous picture reuses its memory; a clear edge
  // stays clear because only the inside is written.
  if (reuse.size() == size && reuse.isDetached() && reuse.format() == QImage::Format_ARGB32_Premultiplied) {
    padded = std::move(reuse);
  } else {
    reuse = QImage();
    padded = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (padded.isNull()) return result;
    padded.fill(0);
  }
  const bool opaque = picture.format() == QImage::Format_RGB32;
  const QImage converted = opaque || picture.format() == QImage::Format_ARGB32_Premultiplied
                               ? picture
                               : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < converted.height(); ++y) {
    const auto* from = reinterpret_cast<const uint32_t*>(converted.constScanLine(y));
    auto* to = reinterpret_cast<uint32_t*>(padded.scanLine(y + 1)) + 1;
    if (opaque) {
      for (int x = 0; x < converted.width(); ++x) to[x] = from[x] | 0xFF000000u;
    } else {
      std::memcpy(to, from, size_t(converted.width()) * 4);
    }
  }
  if (edge == Edge::Repeated) repeatEdges(padded);
  // A picture that is opaque but for a clear edge of its own (ImageFrame's
  // one pixel kept for tilting) is opaque inside one more pixel.
  for (int inset = edge == Edge::Repeated ? 0 : 1; inset <= 2; ++inset) {
    const QRect inside(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset);
    if (inside.isEmpty()) break;
    if (opaque || allOpaque(padded, inside)) {
      result.opaqueInside = inside;
      break;
    }
  }
  return result;
}

void BilinearAffine::adopt(PaddedPicture picture) {
  padded_ = std::move(picture.padded);
  opaqueInside_ = picture.opaqueInside;
  edge_ = picture.edge;
}

QImage BilinearAffine::releasePicture() {
  opaqueInside_ = QRect();
  // Only a clear edge can be written again without clearing it first.
  QImage memory = std::exchange(padded_, QImage());
  return edge_ == Edge::Clear ? memory : QImage();
}

QImage BilinearAffine::PaddedPicture::inside() const {
  if (padded.width() < 3 || padded.height() < 3) return QImage();
  auto* owner = new QImage(padded);  // shares the pixels for as long as the view lives
  const uchar* firstPixel = owner->constBits() + owner->bytesPerLine() + 4;
  return QImage(
      firstPixel, owner->width() - 2, owner->height() - 2, owner->bytesPerLine(), QImage::Format_ARGB32_Premultiplied,
      [](void* image) { delete static_cast<QImage*>(image); }, owner);
}

QImage BilinearAffine::pictureView() const { return PaddedPicture{padded_, opaqueInside_, edge_}.inside(); }

void BilinearAffine::setPicture(const QImage& picture, Edge edge) {
  // A clear edge stays clear in reused memory only if it was clear before.
  adopt(pad(picture, edge, edge_ == edge ? std::move(padded_) : QImage()));
}

void BilinearAffine::drawRows(uchar* target, qsizetype targetStride, const uchar* background,
                              qsizetype backgroundStride, int width, const QRect& clip, int firstRow, int endRow,
                              const QTransform& inverse) const {
  // Target pixel centres map to picture coordinates; +0.5 turns them into
  // padded texel coordinates (texel centres on whole numbers).
  const double du = inverse.m11(), dv = inverse.m12();
  const int32_t stepU = int32_t(std::llround(du * kOne)), stepV = int32_t(std::llround(dv * kOne));
  const int64_t maxU = int64_t(padded_.width() - 1) * kOne - 1;
  const int64_t maxV = int64_t(padded_.height() - 1) * kOne - 1;
  const auto* picture = reinterpret_cast<const uint32_t*>(padded_.constBits());
  const int pictureStride = int(padded_.bytesPerLine() / 4);
  const Path path = path_ == Path::Automatic ? widestPath() : pathAvailable(path_) ? path_ : Path::Reference;
  const bool inPlace = background == nullptr;
  for (int y = firstRow; y < endRow; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(target + y * targetStride);
    const auto* back = inPlace ? row : reinterpret_cast<const uint32_t*>(background + y * backgroundStride);
    if (inPlace && (y < clip.top() || y > clip.bottom())) continue;
    const double centreY = y + 0.5;
    const int64_t u0 = std::llround((du * 0.5 + inverse.m21() * centreY + inverse.dx() + 0.5) * kOne);
    const int64_t v0 = std::llround((dv * 0.5 + inverse.m22() * centreY + inverse.dy() + 0.5) * kOne);
    int64_t first = 0, end = width;
    if (y < clip.top() || y > clip.bottom()) {
      end = 0;
    } else {
      first = std::max(0, clip.left());
      end = std::min(width, clip.right() + 1);
    }
    clipSpan(u0, stepU, 0, maxU, first, end);
    clipSpan(v0, stepV, 0, maxV, first, end);
    if (inPlace) {
      if (first >= end) continue;
    } else if (first >= end) {
      std::memcpy(row, back, size_t(width) * 4);
      continue;
    } else {
      std::memcpy(row, back, size_t(first) * 4);
      std::memcpy(row + end, back + end, size_t(width - end) * 4);
    }
    const RowJob job{picture, pictureStride, picture + qsizetype(pictureStride) * padded_.height(),
                     back,    row,           int(first),
                     int(end), int32_t(u0 + first * stepU), int32_t(v0 + first * stepV),
                     stepU,   stepV};
    // Inside the span, the part whose four texels all lie in the opaque
    // inside of the picture: no pixel there needs the background.
    int64_t solidFirst = first, solidEnd = end;
    if (opaqueInside_.isEmpty()) {
      solidFirst = solidEnd = end;
    } else {
      clipSpan(u0, stepU, opaqueInside_.left() * kOne, int64_t(opaqueInside_.right()) * kOne - 1, solidFirst,
               solidEnd);
      clipSpan(v0, stepV, opaqueInside_.top() * kOne, int64_t(opaqueInside_.bottom()) * kOne - 1, solidFirst,
               solidEnd);
      if (solidFirst >= solidEnd) solidFirst = solidEnd = end;
    }
    drawSpan<false>(path, job, job.first, int(solidFirst));
    drawSpan<true>(path, job, int(solidFirst), int(solidEnd));
    drawSpan<false>(path, job, int(solidEnd), job.end);
  }
}

void BilinearAffine::drawWithPainter(QImage& target, const QImage& background, const QTransform& transform,
                                     const QRect& clip) const {
  target = background.convertToFormat(QImage::Format_RGB32);
  paintWithPainter(target, transform, clip);
}

void BilinearAffine::paintWithPainter(QImage& target, const QTransform& transform, const QRect& clip) const {
  QPainter painter(&target);
  painter.setClipRect(clip);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setTransform(transform);
  // A repeated edge belongs to the picture's smooth scaling, not to the picture.
  if (edge_ == Edge::Repeated) {
    painter.drawImage(QPointF(0, 0), padded_, QRectF(1, 1, padded_.width() - 2, padded_.height() - 2));
  } else {
    painter.drawImage(QPointF(-1, -1), padded_);
  }
}

void BilinearAffine::draw(QImage& target, const QImage& background, const QTransform& transform, int threads,
                          const QRect& clipRect) const {
  if (background.isNull()) return;
  // A background row stands for every row of the target (background_row.h).
  const bool row = isBackgroundRow(background, target.size());
  const QSize size = row ? target.size() : background.size();
  const bool opaqueFormat = background.format() == QImage::Format_RGB32;
  if (padded_.isNull()) {
    target = row            ? fullBackground(background, size)
             : opaqueFormat ? background.copy()
                            : background.convertToFormat(QImage::Format_RGB32);
    return;
  }
  const QRect clip = clipRect.isNull() ? QRect(QPoint(), size) : clipRect & QRect(QPoint(), size);
  bool invertible = false;
  const QTransform inverse = transform.inverted(&invertible);
  if (!invertible || !transform.isAffine() || !opaqueFormat || padded_.width() > kMaxFixedPointSide ||
      padded_.height() > kMaxFixedPointSide || !std::isfinite(inverse.m11() + inverse.m12() + inverse.m21() +
                                                              inverse.m22() + inverse.dx() + inverse.dy())) {
    drawWithPainter(target, fullBackground(background, size), transform, clip);
    return;
  }
  // A target shared with another image would be copied first only to be
  // overwritten: it gets fresh memory instead.
  if (target.size() != size || target.format() != QImage::Format_RGB32 || !target.isDetached()) {
    target = QImage(size, QImage::Format_RGB32);
    if (target.isNull()) return;
  }
  drawSplit(target, background.constBits(), row ? 0 : background.bytesPerLine(), clip, threads, inverse);
}

void BilinearAffine::drawInPlace(QImage& target, const QTransform& transform, const QRect& clipRect,
                                 int threads) const {
  if (padded_.isNull() || target.isNull() || target.format() != QImage::Format_RGB32) return;
  const QRect clip = clipRect & target.rect();
  if (clip.isEmpty()) return;
  bool invertible = false;
  const QTransform inverse = transform.inverted(&invertible);
  if (!invertible || !transform.isAffine() || padded_.width() > kMaxFixedPointSide ||
      padded_.height() > kMaxFixedPointSide || !std::isfinite(inverse.m11() + inverse.m12() + inverse.m21() +
                                                              inverse.m22() + inverse.dx() + inverse.dy())) {
    paintWithPainter(target, transform, clip);
    return;
  }
  drawSplit(target, nullptr, 0, clip, threads, inverse);
}

void BilinearAffine::drawSplit(QImage& target, const uchar* background, qsizetype backgroundStride,
                               const QRect& clip, int threads, const QTransform& inverse) const {
  uchar* bits = target.bits();
  const qsizetype stride = target.bytesPerLine();
  const int width = target.width(), height = target.height();
  // In place only the clip's rows are drawn: they alone are shared out.
  const int top = background == nullptr ? clip.top() : 0;
  const int bottom = background == nullptr ? clip.bottom() + 1 : height;
  const int rows = bottom - top;
  const int bands = std::clamp(threads, 1, std::max(1, rows));
  if (bands == 1) {
    drawRows(bits, stride, background, backgroundStride, width, clip, top, bottom, inverse);
    return;
  }
  if (!pool_) {
    pool_ = std::make_unique<QThreadPool>();
    pool_->setExpiryTimeout(-1);  // the helpers stay for the next tick
  }
  pool_->setMaxThreadCount(bands - 1);
  QSemaphore finished;
  for (int band = 1; band < bands; ++band) {
    const int first = top + int(int64_t(rows) * band / bands), end = top + int(int64_t(rows) * (band + 1) / bands);
    pool_->start([&, first, end] {
      drawRows(bits, stride, background, backgroundStride, width, clip, first, end, inverse);
      finished.release();
    });
  }
  drawRows(bits, stride, background, backgroundStride, width, clip, top, top + int(int64_t(rows) / bands), inverse);
  finished.acquire(bands - 1);
}

}  // namespace slideshow
