/*
 * Keeps a shape as half-open pixel spans, each on one row and clipped to the frame. The add
 * methods append spans in any order and mark the list as unsorted; the first query afterwards
 * sorts it by row and merges what overlaps, so many shapes cost one sort. invert() and
 * assignDifference() walk such sorted lists once and depend on their order. A pixel belongs to a
 * shape by where its centre lies.
 */
#include "reveal_region.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace trans {

namespace {

// ceil(num / den) for den > 0.
int64_t ceilDiv(int64_t num, int64_t den) {
  // Integer division truncates towards zero, which already is the ceiling for negative values: -7
  // / 2 gives -3, while 7 / 2 gives 3 and needs the extra one.
  const int64_t q = num / den;
  return (num % den != 0 && num > 0) ? q + 1 : q;
}

// The first pixel whose centre lies at or right of the point where the edge
// crosses the centre line of row y, or false when the edge does not cross it
// (edges are half-open in y, so a polygon's outline crosses a row an even
// number of times). Exact integer arithmetic: the same pixels on every machine.
bool crossing(int64_t xa, int64_t ya, int64_t xb, int64_t yb, int y, int64_t& pixel) {
  // A horizontal edge crosses no centre line, and skipping it keeps the divisor below above zero.
  if (ya == yb) return false;
  if (ya > yb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
  }
  // Doubling turns the row centre y + 0.5 into an integer. An edge from y 2 to y 5 covers rows 2,
  // 3 and 4, whichever end is given first.
  const int64_t twiceCentre = 2 * int64_t{y} + 1;
  if (twiceCentre < 2 * ya || twiceCentre >= 2 * yb) return false;
  // For the edge (0,0) to (4,4) and row 1, the numerator is 3 * 4 - 4 = 8 over 8, so the result is
  // pixel 1, whose centre 1.5 lies exactly on the edge.
  const int64_t dy = yb - ya;
  const int64_t dx = xb - xa;
  // x − 0.5 at the crossing, as a fraction over 2·dy.
  pixel = ceilDiv(2 * xa * dy + (twiceCentre - 2 * ya) * dx - dy, 2 * dy);
  return true;
}

int clampToInt(int64_t v, int low, int high) { return static_cast<int>(std::clamp<int64_t>(v, low, high)); }

}  // namespace

void RevealRegion::reset(int frameWidth, int frameHeight) {
  width_ = std::max(frameWidth, 0);
  height_ = std::max(frameHeight, 0);
  clear();
}

void RevealRegion::clear() {
  spans_.clear();
  normalized_ = true;
  bounds_ = EdgeRect{};
}

// Every add method ends here, and normalize() indexes its row table by span.y without a check, so
// rows outside the frame must be dropped at this point.
void RevealRegion::addSpan(int y, int left, int right) {
  left = std::max(left, 0);
  right = std::min(right, width_);
  if (y < 0 || y >= height_ || left >= right) return;
  spans_.push_back({y, left, right});
  normalized_ = false;
}

void RevealRegion::addTriangle(int x1, int y1, int x2, int y2, int x3, int y3) {
  const int top = std::max(std::min({y1, y2, y3}), 0);
  const int bottom = std::min(std::max({y1, y2, y3}), height_);
  for (int y = top; y < bottom; ++y) {
    int64_t first = 0;
    int64_t second = 0;
    int64_t third = 0;
    int found = 0;
    // Each hit takes the next free slot. Half-open edges give a row either no hits or two, so the
    // third slot is only a spare.
    if (crossing(x1, y1, x2, y2, y, first)) ++found;
    if (crossing(x2, y2, x3, y3, y, found == 0 ? first : second)) ++found;
    if (crossing(x3, y3, x1, y1, y, found == 0 ? first : (found == 1 ? second : third))) ++found;
    if (found < 2) continue;
    const int64_t left = std::min(first, second);
    const int64_t right = std::max(first, second);
    // The right crossing is exclusive, so triangles that share an edge neither overlap nor leave a
    // gap along it. The triangle (0,0), (4,0), (0,4) gives the span 0 to 2 on row 1. Clamping
    // comes before the narrowing to int, so that far-off crossings cannot wrap.
    addSpan(y, clampToInt(left, -1, width_ + 1), clampToInt(right, -1, width_ + 1));
  }
}

void RevealRegion::addRect(int left, int top, int right, int bottom) {
  const int from = std::max(top, 0);
  const int to = std::min(bottom, height_);
  for (int y = from; y < to; ++y) addSpan(y, left, right);
}

// The corners may come in any order. `cw` and `ch` are the full width and height of the corner
// ellipse, and are capped at the rectangle's size; at that size the four corners meet and the
// shape is an ellipse.
void RevealRegion::addRoundRect(int x1, int y1, int x2, int y2, int cw, int ch) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const int64_t w = int64_t{x2} - x1;
  const int64_t h = int64_t{y2} - y1;
  if (w == 0 || h == 0) return;
  const double rx = static_cast<double>(std::min<int64_t>(std::abs(int64_t{cw}), w)) / 2;
  const double ry = static_cast<double>(std::min<int64_t>(std::abs(int64_t{ch}), h)) / 2;
  const int from = std::max(y1, 0);
  const int to = std::min(y2, height_);
  for (int y = from; y < to; ++y) {
    // dy is how far the row centre reaches into a corner band, and stays 0 on the straight part. A
    // zero ry leaves no such band, so the division by ry is never reached. For a 4 by 4 ellipse at
    // the origin, row 0 has dy 1.5 and an inset of about 0.68, which gives the span 1 to 3; row 1
    // gives 0 to 4.
    const double centre = y + 0.5;
    double dy = 0;
    if (centre < y1 + ry) {
      dy = y1 + ry - centre;
    } else if (centre > y2 - ry) {
      dy = centre - (y2 - ry);
    }
    double inset = 0;
    if (dy > 0 && rx > 0) {
      const double t = dy / ry;
      inset = rx * (1 - std::sqrt(std::max(0.0, 1 - t * t)));
    }
    const double left = std::ceil(x1 + inset - 0.5);
    const double right = std::ceil(x2 - inset - 0.5);
    addSpan(y, static_cast<int>(std::clamp(left, -1.0, width_ + 1.0)),
            static_cast<int>(std::clamp(right, -1.0, width_ + 1.0)));
  }
}

void RevealRegion::addEllipse(int left, int top, int right, int bottom) {
  addRoundRect(left, top, right, bottom, right - left, bottom - top);
}

void RevealRegion::add(const RevealRegion& other) {
  for (const RowSpan& span : other.spans_) addSpan(span.y, span.left, span.right);
}

// Collects the gaps between the spans of each row: with width 10, spans 2 to 4 and 6 to 10 become
// 0 to 2 and 4 to 6. An empty row becomes a full one.
void RevealRegion::invert() {
  normalize();
  sorted_.clear();
  size_t next = 0;
  for (int y = 0; y < height_; ++y) {
    int cursor = 0;
    for (; next < spans_.size() && spans_[next].y == y; ++next) {
      if (spans_[next].left > cursor) sorted_.push_back({y, cursor, spans_[next].left});
      cursor = spans_[next].right;
    }
    if (cursor < width_) sorted_.push_back({y, cursor, width_});
  }
  spans_.swap(sorted_);
  normalized_ = false;  // recompute the bounds
  normalize();
}

// The target must be neither of the two operands, because its spans are cleared while theirs are
// still being read.
void RevealRegion::assignDifference(RevealRegion& from, RevealRegion& without) {
  const std::vector<RowSpan>& a = from.spans();
  const std::vector<RowSpan>& b = without.spans();
  width_ = from.width_;
  height_ = from.height_;
  spans_.clear();
  size_t j = 0;
  for (const RowSpan& span : a) {
    while (j < b.size() && (b[j].y < span.y || (b[j].y == span.y && b[j].right <= span.left))) ++j;
    int cursor = span.left;
    // j stays put here, since one span of b may also cut into the next span of a. Taking 4 to 6
    // out of 2 to 10 leaves 2 to 4 and 6 to 10.
    for (size_t k = j; k < b.size() && b[k].y == span.y && b[k].left < span.right; ++k) {
      if (b[k].left > cursor) spans_.push_back({span.y, cursor, b[k].left});
      cursor = std::max(cursor, b[k].right);
    }
    if (cursor < span.right) spans_.push_back({span.y, cursor, span.right});
  }
  normalized_ = true;  // sorted and apart already
  updateBounds();
}

void RevealRegion::normalize() {
  if (normalized_) return;
  normalized_ = true;
  bounds_ = EdgeRect{};
  if (spans_.empty()) return;
  // Bucket the spans by row (a counting sort), then sort and merge each row.
  rowStart_.assign(static_cast<size_t>(height_) + 1, 0);
  // Counts go one slot up, so that after the running sum rowStart_[y] is the first position of row
  // y. Rows 0, 2, 0 in a frame three high give 0, 2, 2, 3; placing a span then moves its row's
  // position on.
  for (const RowSpan& span : spans_) ++rowStart_[static_cast<size_t>(span.y) + 1];
  for (size_t y = 1; y < rowStart_.size(); ++y) rowStart_[y] += rowStart_[y - 1];
  sorted_.resize(spans_.size());
  for (const RowSpan& span : spans_) sorted_[static_cast<size_t>(rowStart_[static_cast<size_t>(span.y)]++)] = span;
  spans_.clear();
  size_t begin = 0;
  while (begin < sorted_.size()) {
    size_t end = begin + 1;
    while (end < sorted_.size() && sorted_[end].y == sorted_[begin].y) ++end;
    std::sort(sorted_.begin() + static_cast<long>(begin), sorted_.begin() + static_cast<long>(end),
              [](const RowSpan& a, const RowSpan& b) { return a.left < b.left; });
    RowSpan run = sorted_[begin];
    for (size_t i = begin + 1; i < end; ++i) {
      // Spans that merely touch are joined too: 0 to 3 and 3 to 5 become 0 to 5.
      if (sorted_[i].left <= run.right) {
        run.right = std::max(run.right, sorted_[i].right);
      } else {
        spans_.push_back(run);
        run = sorted_[i];
      }
    }
    spans_.push_back(run);
    begin = end;
  }
  updateBounds();
}

void RevealRegion::updateBounds() {
  bounds_ = EdgeRect{};
  if (spans_.empty()) return;
  // Rows are sorted, so the first and last span give top and bottom. Left and right start at the
  // opposite sides and are drawn in by the spans.
  bounds_ = EdgeRect{width_, spans_.front().y, 0, spans_.back().y + 1};
  for (const RowSpan& span : spans_) {
    bounds_.left = std::min(bounds_.left, span.left);
    bounds_.right = std::max(bounds_.right, span.right);
  }
}

bool RevealRegion::isEmpty() {
  normalize();
  return spans_.empty();
}

EdgeRect RevealRegion::bounds() {
  normalize();
  return bounds_;
}

const std::vector<RowSpan>& RevealRegion::spans() {
  normalize();
  return spans_;
}

bool RevealRegion::contains(int x, int y) {
  normalize();
  // Finds the first span of the row by binary search, which needs the order made by normalize().
  auto it = std::lower_bound(spans_.begin(), spans_.end(), y,
                             [](const RowSpan& span, int row) { return span.y < row; });
  for (; it != spans_.end() && it->y == y; ++it) {
    if (x >= it->left && x < it->right) return true;
  }
  return false;
}

int64_t RevealRegion::area() {
  normalize();
  // Merged spans share no pixel, so overlapping shapes are counted once.
  int64_t total = 0;
  for (const RowSpan& span : spans_) total += span.right - span.left;
  return total;
}

RevealRegion TriangleRegion(QSize frame, int x1, int y1, int x2, int y2, int x3, int y3) {
  RevealRegion region(frame.width(), frame.height());
  region.addTriangle(x1, y1, x2, y2, x3, y3);
  return region;
}

RevealRegion RectRegion(QSize frame, int left, int top, int right, int bottom) {
  RevealRegion region(frame.width(), frame.height());
  region.addRect(left, top, right, bottom);
  return region;
}

RevealRegion EllipseRegion(QSize frame, int left, int top, int right, int bottom) {
  RevealRegion region(frame.width(), frame.height());
  region.addEllipse(left, top, right, bottom);
  return region;
}

RevealRegion RoundRect(QSize frame, int x1, int y1, int x2, int y2, int cw, int ch) {
  RevealRegion region(frame.width(), frame.height());
  region.addRoundRect(x1, y1, x2, y2, cw, ch);
  return region;
}

// Spans of `shape` outside the frame of `region` are cut off, even when the two were built for
// different sizes.
void AddRegion(RevealRegion& region, const RevealRegion& shape) { region.add(shape); }

}  // namespace trans
