#include "bilinear_scale.h"

#include "bilinear_fixed_point.h"
#include "cpu_features.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace slideshow {
namespace {

using namespace bilinear;

// How many target rows ahead the vector loop fetches picture rows.
constexpr int kRowsAhead = 2;

// The two picture rows a target row blends and the lower one's weight.
struct RowSource {
  const uint32_t* upper;
  const uint32_t* lower;
  uint32_t fy;  // 0..63
};

// BilinearAffine's sample of an opaque picture: each channel the vertical
// blends of the left and right texels, blended across and rounded once.
// The picture is read as it is, without the edge BilinearAffine pads it
// with: padded texel c is picture column c − 1, held to the picture (a
// repeated edge), and the alpha is opaque as the padding makes it.
inline uint32_t samplePixel(const RowSource& row, int32_t left, int32_t right, uint32_t fx) {
  const uint32_t a = row.upper[left], b = row.upper[right], c = row.lower[left], d = row.lower[right];
  uint32_t sample = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t va = ((a >> shift) & 0xFF) * (kWeightOne - row.fy) + ((c >> shift) & 0xFF) * row.fy;
    const uint32_t vb = ((b >> shift) & 0xFF) * (kWeightOne - row.fy) + ((d >> shift) & 0xFF) * row.fy;
    sample |= ((va * (kWeightOne - fx) + vb * fx + kRound) >> (2 * kWeightBits)) << shift;
  }
  return sample | 0xFF000000u;
}

void referenceRow(const RowSource& row, const int32_t* lefts, const int32_t* rights, const uint8_t* fractions,
                  uint32_t* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = samplePixel(row, lefts[i], rights[i], fractions[i]);
}

#ifdef SAVERKIT_X86
__attribute__((target("avx2"))) inline __m256i opaque() { return _mm256_set1_epi32(int(0xFF000000u)); }

// The sums are exact in 16 bits. Per channel, across: H = l × (64 − fx) +
// r × fx ≤ 16320 (one pmaddubsw). Down, with D = H_lower − H_upper:
//   (64 H_upper + fy D + 2048) >> 12 = (H_upper + ⌊fy D / 64⌋ + 32) >> 6,
// as H_upper + 32 is whole; ⌊fy D / 64⌋ is the high half of 2D × 512 fy
// (pmulhw, 2D and 512 fy both fit 16 signed bits), and (s + 32) >> 6 is
// pmulhrsw by 512. That is BilinearAffine's single rounding of the full sum.
__attribute__((target("avx2"))) inline __m256i roundedDown(__m256i sums) {
  return _mm256_mulhrs_epi16(sums, _mm256_set1_epi16(512));
}

__attribute__((target("avx2"))) inline __m256i blendedDown(__m256i upper, __m256i lower, __m256i weight) {
  const __m256i difference = _mm256_sub_epi16(lower, upper);
  return _mm256_add_epi16(upper, _mm256_mulhi_epi16(_mm256_add_epi16(difference, difference), weight));
}

// Texels a, a + 1, b, b + 1.
inline __m128i pairOf(const uint32_t* line, int32_t a, int32_t b) {
  const __m128i left = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + a));
  return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(left), reinterpret_cast<const double*>(line + b)));
}

// Four pixels of a group (`quarter` 0: pixels 0…3, 1: 4…7) blended across,
// per channel in 16 bits: pixels 0, 1 in lane 0, 2, 3 in lane 1.
template <bool Window>
__attribute__((target("avx2"))) inline __m256i acrossBlend(const uint32_t* line,
                                                          const BilinearScale::ColumnGroup& group, int quarter) {
  const int32_t* texel = group.texel + 4 * quarter;
  __m256i texels;
  if (Window) {
    // One load of eight texels and one permute, rather than a load per pixel.
    const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + texel[0]));
    texels = _mm256_permutevar8x32_epi32(window,
                                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(group.picks[quarter])));
  } else {
    texels = _mm256_inserti128_si256(_mm256_castsi128_si256(pairOf(line, texel[0], texel[1])),
                                     pairOf(line, texel[2], texel[3]), 1);
  }
  // Each pixel's left texel, then its right one: their bytes paired channel by channel.
  const __m256i pairs = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3,
                                         7, 8, 12, 9, 13, 10, 14, 11, 15);
  return _mm256_maddubs_epi16(_mm256_shuffle_epi8(texels, pairs),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(group.weights[quarter])));
}

// The picture rows a later target row reads are fetched while this one is
// drawn, a cache line per row and group: a frame larger than the cache reads
// them from memory, where the processor alone fetches too little ahead.
inline void prefetch(const uint32_t* texel) { _mm_prefetch(reinterpret_cast<const char*>(texel), _MM_HINT_T1); }

// Eight pixels of a row: blended across in one picture row, or in two and
// then down (`Down`).
template <bool Down, bool Window>
__attribute__((target("avx2"))) inline void avx2Group(const uint32_t* upper, const uint32_t* lower, __m256i weight,
                                                     const BilinearScale::ColumnGroup& group, uint32_t* out) {
  __m256i first = acrossBlend<Window>(upper, group, 0), second = acrossBlend<Window>(upper, group, 1);
  if (Down) {
    first = blendedDown(first, acrossBlend<Window>(lower, group, 0), weight);
    second = blendedDown(second, acrossBlend<Window>(lower, group, 1), weight);
  }
  // The pack leaves pixels 0, 1, 4, 5 in lane 0 and 2, 3, 6, 7 in lane 1.
  const __m256i packed = _mm256_packus_epi16(roundedDown(first), roundedDown(second));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                      _mm256_or_si256(_mm256_permute4x64_epi64(packed, 0xD8), opaque()));
}

// A group at the picture's left or right edge: its texels are held to the
// picture one by one.
void edgeGroup(const RowSource& row, const BilinearScale::ColumnGroup& group, uint32_t* out) {
  for (int k = 0; k < 8; ++k) {
    out[k] = samplePixel(row, group.texel[k], group.right[k], uint32_t(group.weights[k / 4][8 * (k % 4) + 1]));
  }
}

template <bool Down>
__attribute__((target("avx2"))) void avx2Groups(const RowSource& row, const RowSource* ahead,
                                                const BilinearScale::ColumnGroup* groups, int groupCount,
                                                uint32_t* out) {
  const uint32_t* upper = row.upper;
  const uint32_t* lower = row.lower;
  const __m256i weight = _mm256_set1_epi16(int16_t(row.fy * 512));
  const uint32_t* aheadUpper = ahead != nullptr ? ahead->upper : nullptr;
  const uint32_t* aheadLower = ahead != nullptr && ahead->fy != 0 ? ahead->lower : nullptr;
  for (int g = 0; g < groupCount; ++g, out += 8) {
    const BilinearScale::ColumnGroup& group = groups[g];
    if (aheadUpper != nullptr) prefetch(aheadUpper + group.texel[0]);
    if (aheadLower != nullptr) prefetch(aheadLower + group.texel[0]);
    if (group.atEdge) {
      edgeGroup(row, group, out);
    } else if (group.window) {
      avx2Group<Down, true>(upper, lower, weight, group, out);
    } else {
      avx2Group<Down, false>(upper, lower, weight, group, out);
    }
  }
}

// Whole columns: each pixel the two rows' texels below each other blended,
// (u (64 − fy) + l fy + 32) >> 6; returns how many pixels it wrote.
__attribute__((target("avx2"))) int avx2WholeColumns(const RowSource& row, uint32_t* out, int count) {
  // Bytes (64 − fy, fy): the upper texel's weight, then the lower one's.
  const __m256i weights = _mm256_set1_epi16(int16_t((row.fy << 8) | (kWeightOne - row.fy)));
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const __m256i upper = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.upper + x));
    const __m256i lower = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.lower + x));
    const __m256i low = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(upper, lower), weights);
    const __m256i high = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(upper, lower), weights);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_or_si256(_mm256_packus_epi16(roundedDown(low), roundedDown(high)), opaque()));
  }
  return x;
}
#endif

BilinearScale::Path widestPath() {
  return BilinearScale::pathAvailable(BilinearScale::Path::Avx2) ? BilinearScale::Path::Avx2
                                                                 : BilinearScale::Path::Reference;
}

}  // namespace

bool BilinearScale::pathAvailable(Path path) {
  switch (path) {
    case Path::Automatic:
    case Path::Reference:
      return true;
    case Path::Avx2:
#ifdef SAVERKIT_X86
      return raster::hasAvx2();
#else
      return false;
#endif
  }
  return false;
}

void BilinearScale::setPicture(const QImage& picture, BilinearAffine::Edge edge) {
  source_ = picture;
  edge_ = edge;
  affineReady_ = false;
  // An opaque picture with a repeated edge is read where it lies, without a
  // padded copy (a frame of memory less for a whole zoom); anything else is
  // padded by the BilinearAffine when it is first drawn.
  picture_ = picture.format() == QImage::Format_RGB32 && edge == BilinearAffine::Edge::Repeated ? picture : QImage();
}

BilinearAffine& BilinearScale::affine() {
  if (!affineReady_) {
    affine_.setPicture(source_, edge_);
    affineReady_ = true;
  }
  return affine_;
}

bool BilinearScale::separable(const QImage& target, const QTransform& transform, const QTransform& inverse,
                              const QRect& clip) const {
  // Opaque, so nothing shows through from the target; the padded size as
  // BilinearAffine would hold it.
  if (picture_.isNull() || target.isNull() || target.format() != QImage::Format_RGB32 || clip.isEmpty()) return false;
  if (picture_.width() + 2 > BilinearAffine::kMaxFixedPointSide ||
      picture_.height() + 2 > BilinearAffine::kMaxFixedPointSide) {
    return false;
  }
  // Along the axes, not mirrored: the column walk is the same in every row
  // and every row reads two fixed picture rows.
  if (transform.type() > QTransform::TxScale || transform.m11() <= 0 || transform.m22() <= 0) return false;
  return inverse.m12() == 0 && inverse.m21() == 0 && inverse.m11() > 0 && inverse.m22() > 0 &&
         std::isfinite(inverse.m11() + inverse.m22() + inverse.dx() + inverse.dy());
}

void BilinearScale::buildColumns(int64_t u0, int32_t stepU, int first, int count) {
  texels_.resize(size_t(count));
  rights_.resize(size_t(count));
  fractions_.resize(size_t(count));
  const int lastTexel = picture_.width() - 1;
  wholeColumns_ = true;
  for (int i = 0; i < count; ++i) {
    // Inside the span every position lies in [0, maxU]: exact in 32 bits,
    // as BilinearAffine's own walk is. Padded texel c is picture column
    // c − 1, the edge columns repeated.
    const auto u = uint32_t(u0 + int64_t(first + i) * stepU);
    const auto padded = int32_t(u >> kFractionBits);
    texels_[size_t(i)] = std::clamp(padded - 1, 0, lastTexel);
    rights_[size_t(i)] = std::clamp(padded, 0, lastTexel);
    fractions_[size_t(i)] = uint8_t((u >> kWeightShift) & (kWeightOne - 1));
    wholeColumns_ = wholeColumns_ && fractions_[size_t(i)] == 0 && texels_[size_t(i)] == texels_[0] + i;
  }
  groups_.resize(size_t(count / 8));
  for (size_t g = 0; g < groups_.size(); ++g) {
    ColumnGroup& group = groups_[g];
    const int32_t* texels = texels_.data() + 8 * g;
    const int32_t* rights = rights_.data() + 8 * g;
    const uint8_t* fractions = fractions_.data() + 8 * g;
    std::copy(texels, texels + 8, group.texel);
    std::copy(rights, rights + 8, group.right);
    // At the picture's edge a pixel's two texels are not neighbours.
    group.atEdge = false;
    for (int k = 0; k < 8; ++k) group.atEdge = group.atEdge || rights[k] != texels[k] + 1;
    // Each four pixels read eight texels from the first one's left texel:
    // they must hold all four pixels' texels and lie inside the picture row.
    group.window = true;
    for (const int start : {0, 4}) {
      group.window = group.window && texels[start + 3] + 1 - texels[start] <= 7 && texels[start] + 7 <= lastTexel;
    }
    for (int quarter = 0; quarter < 2; ++quarter) {
      for (int k = 0; k < 4; ++k) {
        const int pixel = 4 * quarter + k;
        const int left = group.window ? texels[pixel] - texels[4 * quarter] : 0;
        group.picks[quarter][2 * k] = left;
        group.picks[quarter][2 * k + 1] = left + 1;
        for (int channel = 0; channel < 4; ++channel) {
          group.weights[quarter][8 * k + 2 * channel] = int8_t(kWeightOne - fractions[pixel]);
          group.weights[quarter][8 * k + 2 * channel + 1] = int8_t(fractions[pixel]);
        }
      }
    }
  }
}

void BilinearScale::drawInPlace(QImage& target, const QTransform& transform, const QRect& clipRect) {
  const QRect clip = clipRect & target.rect();
  bool invertible = false;
  const QTransform inverse = transform.inverted(&invertible);
  if (!invertible || !separable(target, transform, inverse, clip)) {
    affine().drawInPlace(target, transform, clipRect);
    return;
  }
  const QSize padded(picture_.width() + 2, picture_.height() + 2);
  // BilinearAffine's placement, term for term: target pixel centres to
  // padded texel coordinates. With no turn the column walk does not depend
  // on the row (the row term is zero).
  const double du = inverse.m11(), dv = inverse.m12();
  const auto stepU = int32_t(std::llround(du * kOne));
  const int64_t maxU = int64_t(padded.width() - 1) * kOne - 1;
  const int64_t maxV = int64_t(padded.height() - 1) * kOne - 1;
  const int64_t u0 =
      std::llround((du * 0.5 + inverse.m21() * (clip.top() + 0.5) + inverse.dx() + 0.5) * double(kOne));
  int64_t first = clip.left(), end = clip.right() + 1;
  clipSpan(u0, stepU, 0, maxU, first, end);
  if (first >= end) return;
  const int count = int(end - first);
  buildColumns(u0, stepU, int(first), count);

  const Path path = path_ == Path::Automatic ? widestPath() : pathAvailable(path_) ? path_ : Path::Reference;
  const auto* picture = reinterpret_cast<const uint32_t*>(picture_.constBits());
  const qsizetype pictureStride = picture_.bytesPerLine() / 4;
  const int lastRow = picture_.height() - 1;
  uchar* bits = target.bits();
  const qsizetype stride = target.bytesPerLine();
  // Target row y's picture rows, or none where it lies outside the picture.
  const auto rowSource = [&](int y, RowSource& row) {
    const double centreY = y + 0.5;
    const int64_t v0 = std::llround((dv * 0.5 + inverse.m22() * centreY + inverse.dy() + 0.5) * double(kOne));
    if (v0 < 0 || v0 > maxV) return false;
    const auto v = uint32_t(v0);
    // Padded row r is picture row r − 1, the edge rows repeated.
    const auto paddedRow = int(v >> kFractionBits);
    row = RowSource{picture + qsizetype(std::clamp(paddedRow - 1, 0, lastRow)) * pictureStride,
                    picture + qsizetype(std::clamp(paddedRow, 0, lastRow)) * pictureStride,
                    (v >> kWeightShift) & (kWeightOne - 1)};
    return true;
  };
  for (int y = clip.top(); y <= clip.bottom(); ++y) {
    RowSource row;
    if (!rowSource(y, row)) continue;
    uint32_t* out = reinterpret_cast<uint32_t*>(bits + y * stride) + first;
    int done = 0;
    if (wholeColumns_) {
      const RowSource whole{row.upper + texels_[0], row.lower + texels_[0], row.fy};
      if (row.fy == 0) {
        for (int x = 0; x < count; ++x) out[x] = whole.upper[x] | 0xFF000000u;
        continue;
      }
#ifdef SAVERKIT_X86
      if (path == Path::Avx2) done = avx2WholeColumns(whole, out, count);
#endif
    } else {
#ifdef SAVERKIT_X86
      if (path == Path::Avx2) {
        RowSource ahead;
        const bool fetch = y + kRowsAhead <= clip.bottom() && rowSource(y + kRowsAhead, ahead);
        (row.fy != 0 ? avx2Groups<true> : avx2Groups<false>)(row, fetch ? &ahead : nullptr, groups_.data(),
                                                              int(groups_.size()), out);
        done = 8 * int(groups_.size());
      }
#endif
    }
    referenceRow(row, texels_.data() + done, rights_.data() + done, fractions_.data() + done, out + done,
                 count - done);
  }
}

}  // namespace slideshow
