#include "area_reduction.h"

#include "cpu_features.h"

#include <algorithm>
#include <utility>

namespace slideshow {
namespace {

constexpr uint32_t kWhole = 1u << 14;  // the weights of one target pixel sum to this
constexpr int kChannels = 4;           // the column sums of a pixel: three channels and one unused
constexpr int kGroup = 8;              // the vector path's columns at a time

#ifdef SAVERKIT_X86
// Eight target columns of one source row. Each 16-bit pair of source pixels
// (two channels' bytes side by side, widened) meets its two weights in one
// pmaddwd, the sum of the same products in the same 32 bits as the plain
// loop: the pixel weights are at most 1 << 14, a pair's sum below 1 << 23.
__attribute__((target("avx2"))) inline void addPair(__m256i near, __m256i far, __m256i weights, __m256i* sums) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low = _mm256_unpacklo_epi8(near, far), high = _mm256_unpackhi_epi8(near, far);
  sums[0] = _mm256_add_epi32(sums[0], _mm256_madd_epi16(_mm256_unpacklo_epi8(low, zero),
                                                        _mm256_shuffle_epi32(weights, 0x00)));
  sums[1] = _mm256_add_epi32(sums[1], _mm256_madd_epi16(_mm256_unpackhi_epi8(low, zero),
                                                        _mm256_shuffle_epi32(weights, 0x55)));
  sums[2] = _mm256_add_epi32(sums[2], _mm256_madd_epi16(_mm256_unpacklo_epi8(high, zero),
                                                        _mm256_shuffle_epi32(weights, 0xAA)));
  sums[3] = _mm256_add_epi32(sums[3], _mm256_madd_epi16(_mm256_unpackhi_epi8(high, zero),
                                                        _mm256_shuffle_epi32(weights, 0xFF)));
}

// Source pixel `at` + k of each of eight columns. Near columns read within a
// window of sixteen pixels from the first one's, held in two registers and
// picked by permutes; farther columns are gathered.
template <bool Window>
__attribute__((target("avx2"))) inline __m256i pickPixels(const int* pixels, __m256i window0, __m256i window1,
                                                          __m256i at) {
  if (!Window) return _mm256_i32gather_epi32(pixels, at, 4);
  const __m256 low = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(window0, at));
  const __m256 high = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(window1, at));
  return _mm256_castps_si256(_mm256_blendv_ps(low, high, _mm256_castsi256_ps(_mm256_slli_epi32(at, 28))));
}

template <int Pairs, bool Fourth, bool Window>
__attribute__((target("avx2"))) void avx2ReduceRow(const uint32_t* row, const int32_t* first,
                                                    const uint32_t* weights, int columns, int groups,
                                                    uint32_t* out) {
  const auto* pixels = reinterpret_cast<const int*>(row);
  const __m256i one = _mm256_set1_epi32(1);
  for (int g = 0; g < groups; ++g, out += kGroup * kChannels) {
    const int x = g * kGroup;
    __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + x));
    __m256i window0 = _mm256_setzero_si256(), window1 = _mm256_setzero_si256();
    if (Window) {
      window0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first[x]));
      window1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first[x] + 8));
      at = _mm256_sub_epi32(at, _mm256_set1_epi32(first[x]));
    }
    __m256i sums[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                       _mm256_setzero_si256()};
    for (int pair = 0; pair < Pairs; ++pair) {
      const __m256i near = pickPixels<Window>(pixels, window0, window1, at);
      at = _mm256_add_epi32(at, one);
      // A third pixel without a fourth pairs with itself, weighed nothing.
      const bool alone = pair == Pairs - 1 && !Fourth;
      const __m256i far = alone ? near : pickPixels<Window>(pixels, window0, window1, at);
      at = _mm256_add_epi32(at, one);
      addPair(near, far,
              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + size_t(pair) * size_t(columns) + x)),
              sums);
    }
    for (int k = 0; k < 4; ++k) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * k), _mm256_srli_epi32(sums[k], 4));
    }
  }
}

using Avx2ReduceRow = void (*)(const uint32_t*, const int32_t*, const uint32_t*, int, int, uint32_t*);

template <bool Window>
Avx2ReduceRow avx2ReduceRowFor(int reach) {
  if (reach <= 2) return avx2ReduceRow<1, true, Window>;
  return reach == 4 ? avx2ReduceRow<2, true, Window> : avx2ReduceRow<2, false, Window>;
}

// Eight target pixels from the column sums of their rows: the same 32-bit
// products and sum as the plain loop, kept in the pixels' order by the packs.
// Count is the rows read, or 0 for any number of them.
template <int Count>
__attribute__((target("avx2"))) void avx2FinishRow(const uint32_t* const* slot, const uint32_t* weights, int count,
                                                   int groups, uint32_t* out) {
  constexpr int kHeld = Count > 0 ? Count : 1;
  const uint32_t* rows[kHeld];
  __m256i rowWeights[kHeld];
  for (int r = 0; r < Count; ++r) {
    rows[r] = slot[r];
    rowWeights[r] = _mm256_set1_epi32(int(weights[r]));
  }
  const __m256i opaque = _mm256_set1_epi32(int(0xff000000u));
  for (int g = 0; g < groups; ++g) {
    const size_t at = size_t(g) * kGroup * kChannels;
    __m256i sums[4];
    for (int k = 0; k < 4; ++k) {
      __m256i sum = _mm256_setzero_si256();
      for (int r = 0; r < (Count > 0 ? Count : count); ++r) {
        const uint32_t* row = Count > 0 ? rows[r] : slot[r];
        const __m256i weight = Count > 0 ? rowWeights[r] : _mm256_set1_epi32(int(weights[r]));
        const __m256i column = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + at + 8 * k));
        sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(column, weight));
      }
      sums[k] = _mm256_srli_epi32(sum, 24);
    }
    const __m256i packed = _mm256_packus_epi16(_mm256_packus_epi32(sums[0], sums[1]),
                                               _mm256_packus_epi32(sums[2], sums[3]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + g * kGroup), _mm256_or_si256(packed, opaque));
  }
}

void avx2Finish(const uint32_t* const* slot, const uint32_t* weights, int count, int groups, uint32_t* out) {
  switch (count) {
    case 1: return avx2FinishRow<1>(slot, weights, count, groups, out);
    case 2: return avx2FinishRow<2>(slot, weights, count, groups, out);
    case 3: return avx2FinishRow<3>(slot, weights, count, groups, out);
    case 4: return avx2FinishRow<4>(slot, weights, count, groups, out);
    default: return avx2FinishRow<0>(slot, weights, count, groups, out);
  }
}
#endif

}  // namespace

bool AreaReduction::pathAvailable(Path path) {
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

bool AreaReduction::reduces(QSize from, QSize to) {
  if (to.isEmpty() || to.width() >= from.width() || to.height() >= from.height()) return false;
  // A target pixel whose reach runs past the picture's edge with some weight
  // would read beyond the row in Qt's own reduction: leave such sizes to it.
  return !axis(from.width(), to.width()).spans.empty() && !axis(from.height(), to.height()).spans.empty();
}

// Every target pixel starts at its 16.16 position; the first source pixel
// weighs what of it lies inside, then whole pixels weigh `unit` (rounded up),
// and the last takes what is left, so the weights sum to exactly kWhole.
AreaReduction::Axis AreaReduction::axis(int source, int target) {
  Axis result;
  if (target <= 0 || target >= source) return result;
  const int64_t step = (int64_t(source) << 16) / target;
  const uint32_t unit = uint32_t(((int64_t(target) << 14) + source - 1) / source);
  result.spans.reserve(size_t(target));
  int64_t position = 0;
  int lastEnd = 0;
  for (int i = 0; i < target; ++i, position += step) {
    Span span;
    span.first = int(position >> 16);
    span.offset = int(result.weights.size());
    const auto firstWeight = uint32_t(((0x10000 - (position & 0xffff)) * unit) >> 16);
    result.weights.push_back(firstWeight);
    uint32_t left = kWhole - firstWeight;
    for (; left > unit; left -= unit) result.weights.push_back(unit);
    result.weights.push_back(left);
    span.count = int(result.weights.size()) - span.offset;
    // A last pixel past the edge that weighs nothing is never read.
    while (span.first + span.count > source && result.weights.back() == 0) {
      result.weights.pop_back();
      --span.count;
    }
    const int end = span.first + span.count;
    if (end > source || end < lastEnd) return Axis{};
    lastEnd = end;
    result.widest = std::max(result.widest, span.count);
    result.spans.push_back(span);
  }
  return result;
}

AreaReduction::AreaReduction(QSize from, QSize to, QImage into) : from_(from) {
  if (to.isEmpty() || to.width() >= from.width() || to.height() >= from.height()) return;
  columns_ = axis(from.width(), to.width());
  rows_ = axis(from.height(), to.height());
  if (columns_.spans.empty() || rows_.spans.empty()) return;
  slots_ = rows_.widest;
  rowSums_.assign(size_t(slots_) * size_t(to.width()) * kChannels, 0);
  slotRows_.resize(size_t(slots_));
  if (!into.isNull() && (into.size() != to || into.format() != QImage::Format_RGB32)) return;
  target_ = into.isNull() ? QImage(to, QImage::Format_RGB32) : std::move(into);
  if (pathAvailable(Path::Avx2)) prepareVectorColumns();
}

void AreaReduction::setPath(Path path) {
  if (isNull() || rowsAdded_ > 0) return;
  groups_ = 0;
  pairs_ = 0;
  windowed_ = false;
  vectorFirst_.clear();
  vectorWeights_.clear();
  if (path != Path::Reference && pathAvailable(Path::Avx2)) prepareVectorColumns();
}

// The vector path takes the reductions whose target pixels read at most four
// source pixels across, and of those the leading columns whose eight read
// within the row; the rest go one by one.
void AreaReduction::prepareVectorColumns() {
  const int reach = columns_.widest;
  if (reach > 4) return;
  const int columns = int(columns_.spans.size());
  int groups = 0;
  while ((groups + 1) * kGroup <= columns &&
         columns_.spans[size_t((groups + 1) * kGroup - 1)].first + reach <= from_.width()) {
    ++groups;
  }
  if (groups == 0) return;
  // The window: the sixteen pixels from each group's first one hold all
  // that the group reads. Where they would run past the row, the last
  // groups' columns go one by one instead.
  const auto start = [&](int g) { return columns_.spans[size_t(g * kGroup)].first; };
  windowed_ = true;
  for (int g = 0; g < groups && windowed_; ++g) {
    windowed_ = columns_.spans[size_t(g * kGroup + kGroup - 1)].first + reach - start(g) <= 2 * kGroup;
  }
  int windowGroups = 0;
  while (windowed_ && windowGroups < groups && start(windowGroups) + 2 * kGroup <= from_.width()) ++windowGroups;
  if (windowGroups > 0) groups = windowGroups;
  else windowed_ = false;
  pairs_ = (reach + 1) / 2;
  vectorFirst_.resize(size_t(columns));
  vectorWeights_.assign(size_t(pairs_) * size_t(columns), 0);
  for (int x = 0; x < columns; ++x) {
    const Span& span = columns_.spans[size_t(x)];
    vectorFirst_[size_t(x)] = span.first;
    for (int k = 0; k < span.count; ++k) {
      const uint32_t weight = columns_.weights[size_t(span.offset + k)];
      vectorWeights_[size_t(k / 2) * size_t(columns) + size_t(x)] |= weight << (16 * (k % 2));
    }
  }
  groups_ = groups;
}

// Each target column's weighted sums of one source row, a sixteenth of them
// kept: the rows' weights multiply them next, and their sum must stay within
// 32 bits.
void AreaReduction::reduceRow(const uint32_t* row, uint32_t* sums) const {
  const int done = groups_ * kGroup;
#ifdef SAVERKIT_X86
  if (groups_ > 0) {
    const int columns = int(columns_.spans.size());
    const Avx2ReduceRow run =
        windowed_ ? avx2ReduceRowFor<true>(columns_.widest) : avx2ReduceRowFor<false>(columns_.widest);
    run(row, vectorFirst_.data(), vectorWeights_.data(), columns, groups_, sums);
  }
#endif
  sums += size_t(done) * kChannels;
  const uint32_t* weights = columns_.weights.data();
  for (auto at = columns_.spans.begin() + done; at != columns_.spans.end(); ++at) {
    const Span& span = *at;
    const uint32_t* pixel = row + span.first;
    const uint32_t* weight = weights + span.offset;
    uint32_t r = 0, g = 0, b = 0;
    for (int k = 0; k < span.count; ++k) {
      const uint32_t p = pixel[k], w = weight[k];
      r += ((p >> 16) & 0xff) * w;
      g += ((p >> 8) & 0xff) * w;
      b += (p & 0xff) * w;
    }
    sums[0] = r >> 4;
    sums[1] = g >> 4;
    sums[2] = b >> 4;
    sums += kChannels;
  }
}

void AreaReduction::finishTargetRow(int y) {
  const Span& span = rows_.spans[size_t(y)];
  const size_t width = size_t(target_.width());
  auto* out = reinterpret_cast<uint32_t*>(target_.scanLine(y));
  const uint32_t* weights = rows_.weights.data() + span.offset;
  const int count = span.count;
  const uint32_t** slot = slotRows_.data();
  for (int k = 0; k < count; ++k) {
    slot[k] = rowSums_.data() + size_t((span.first + k) % slots_) * width * kChannels;
  }
  const size_t done = size_t(groups_) * kGroup;
#ifdef SAVERKIT_X86
  if (groups_ > 0) avx2Finish(slot, weights, count, groups_, out);
#endif
  for (size_t x = done; x < width; ++x) {
    uint32_t r = 0, g = 0, b = 0;
    for (int k = 0; k < count; ++k) {
      const uint32_t* sums = slot[k] + kChannels * x;
      r += sums[0] * weights[k];
      g += sums[1] * weights[k];
      b += sums[2] * weights[k];
    }
    out[x] = 0xff000000u | (r >> 24) << 16 | (g >> 24) << 8 | (b >> 24);
  }
}

void AreaReduction::addRow(const uint32_t* row) {
  if (isNull() || rowsAdded_ >= from_.height()) return;
  const int index = rowsAdded_++;
  reduceRow(row, rowSums_.data() + size_t(index % slots_) * size_t(target_.width()) * kChannels);
  const int targetRows = target_.height();
  while (nextTargetRow_ < targetRows) {
    const Span& span = rows_.spans[size_t(nextTargetRow_)];
    if (span.first + span.count - 1 > index) break;
    finishTargetRow(nextTargetRow_++);
  }
}

QImage AreaReduction::take() {
  if (isNull() || nextTargetRow_ < target_.height()) return QImage();
  rowSums_.clear();
  rowSums_.shrink_to_fit();
  return std::move(target_);
}

}  // namespace slideshow
