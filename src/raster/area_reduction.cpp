#include "area_reduction.h"

#include <algorithm>
#include <utility>

namespace slideshow {
namespace {

constexpr uint32_t kWhole = 1u << 14;  // the weights of one target pixel sum to this

}  // namespace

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
  rowSums_.assign(size_t(slots_) * size_t(to.width()) * 3, 0);
  slotRows_.resize(size_t(slots_));
  if (!into.isNull() && (into.size() != to || into.format() != QImage::Format_RGB32)) return;
  target_ = into.isNull() ? QImage(to, QImage::Format_RGB32) : std::move(into);
}

// Each target column's weighted sums of one source row, a sixteenth of them
// kept: the rows' weights multiply them next, and their sum must stay within
// 32 bits.
void AreaReduction::reduceRow(const uint32_t* row, uint32_t* sums) const {
  const uint32_t* weights = columns_.weights.data();
  for (const Span& span : columns_.spans) {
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
    sums += 3;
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
    slot[k] = rowSums_.data() + size_t((span.first + k) % slots_) * width * 3;
  }
  for (size_t x = 0; x < width; ++x) {
    uint32_t r = 0, g = 0, b = 0;
    for (int k = 0; k < count; ++k) {
      const uint32_t* sums = slot[k] + 3 * x;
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
  reduceRow(row, rowSums_.data() + size_t(index % slots_) * size_t(target_.width()) * 3);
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
