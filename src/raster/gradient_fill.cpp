#include "gradient_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// The fills write each pixel once: rows made of spans whose ends come from
// exact integer arithmetic (so they match the per-pixel rule bit for bit),
// and rows repeated or mirrored with memcpy wherever the pattern allows.
namespace slideshow {
namespace {

constexpr int kBands = 256;
constexpr int kEllipses = 156;
constexpr int kFanHalf = 128;  // half of the 256 pieces of an edge

int64_t floorDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

int64_t ceilDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

int clampInt(int64_t value, int64_t low, int64_t high) {
  return static_cast<int>(std::clamp(value, low, high));
}

// Walks ⌈(n0 + i × dn) / d⌉ for i = 0, 1, … with additions only (d > 0, dn ≥ 0).
class CeilDivWalk {
 public:
  CeilDivWalk(int64_t n0, int64_t dn, int64_t d) : d_(d), dq_(dn / d), dr_(dn % d) {
    q_ = floorDiv(n0, d);
    r_ = n0 - q_ * d;
  }
  int64_t value() const { return q_ + (r_ != 0 ? 1 : 0); }
  void next() {
    q_ += dq_;
    r_ += dr_;
    if (r_ >= d_) {
      r_ -= d_;
      ++q_;
    }
  }

 private:
  int64_t d_, dq_, dr_, q_ = 0, r_ = 0;
};

// The first column x whose doubled centre offset 2x + 1 − W is at least m.
int64_t firstColumnFromOffset(int64_t m, int width) { return ceilDiv(m + width - 1, 2); }

// Band i of `count` over `size` pixels spans [i × size / count, (i + 1) × size / count).
int bandOf(int position, int size, int count) {
  return clampInt(ceilDiv(int64_t(count) * (position + 1), size) - 1, 0, count - 1);
}

// Kind 3: the innermost rectangle reaching a pixel `distance` pixels from an edge.
int rectangleLevel(int distance, int size) {
  return clampInt(ceilDiv(int64_t(2 * kBands) * (distance + 1), size) - 1, 0, kBands - 1);
}

// Kind 2: pixel centres (doubled offsets dx2, dy2 from the image centre) lie
// in ellipse k when dx2² H² + dy2² W² ≤ ⌊W² H² × 25 (156 − k)² / (16 × 156²)⌋.
class EllipseLimits {
 public:
  EllipseLimits(int width, int height) {
    const int64_t wh = int64_t(width) * height;
    q_ = (wh * wh) / kDenominator;
    r_ = (wh * wh) % kDenominator;
  }
  int64_t operator()(int k) const {
    const int64_t g = int64_t(25) * (kEllipses - k) * (kEllipses - k);
    return q_ * g + (r_ * g) / kDenominator;  // exact floor without overflow
  }

 private:
  static constexpr int64_t kDenominator = int64_t(16) * kEllipses * kEllipses;
  int64_t q_, r_;
};

int ellipseStep(int64_t dx2, int64_t dy2, int width, int height) {
  const EllipseLimits limit(width, height);
  const int64_t e = dx2 * dx2 * height * height + dy2 * dy2 * width * width;
  // A guess from the normalised radius, made exact against the limits.
  const double u = double(dx2) / width;
  const double v = double(dy2) / height;
  const double radius = std::sqrt(u * u + v * v) / 1.25;
  int k = clampInt(int64_t(kEllipses * (1.0 - radius)), 0, kEllipses - 1);
  while (k > 0 && e > limit(k)) --k;
  while (k < kEllipses - 1 && e <= limit(k + 1)) ++k;
  return k;  // 0 also when outside every ellipse: colour 1 either way
}

int fanStep(int x, int y, int width, int height) {
  const int64_t dx2 = 2 * int64_t(x) + 1 - width;
  const int64_t dy2 = 2 * int64_t(y) + 1 - height;
  if (dx2 == 0 && dy2 == 0) return kFanHalf - 1;
  const int64_t ax = std::abs(dx2) * height;
  const int64_t ay = std::abs(dy2) * width;
  int64_t step;
  if (ay >= ax) {
    // The ray meets the top edge (steps left to right) or the bottom edge (right to left).
    step = kFanHalf + floorDiv(kFanHalf * (dy2 < 0 ? dx2 : -dx2) * height, ay);
  } else {
    // The left edge (steps bottom to top) or the right edge (top to bottom).
    step = kFanHalf - 1 - floorDiv(kFanHalf * (dx2 < 0 ? -dy2 : dy2) * width, ax);
  }
  return clampInt(step, 0, kBands - 1);
}

int diagonalStep(int x, int y, int width, int height) {
  const int64_t n = int64_t(kBands / 4) * ((2 * int64_t(x) + 1) * height + (2 * int64_t(y) + 1) * width);
  return clampInt(n / (int64_t(width) * height), 0, kBands - 1);
}

int roundedShare(int delta, int step, int lastStep) {
  const int64_t num = int64_t(delta) * step;
  const int64_t magnitude = (2 * std::abs(num) + lastStep) / (2 * int64_t(lastStep));  // halves away from zero
  return int(num < 0 ? -magnitude : magnitude);
}

bool knownKind(int kind) { return (kind >= 0 && kind <= 5) || kind == 10 || kind == 12; }

// ---- the fast fills -------------------------------------------------------

class Surface {
 public:
  explicit Surface(QImage& image)
      : bits_(image.bits()), stride_(image.bytesPerLine()), width_(image.width()), height_(image.height()) {}
  uint32_t* row(int y) const { return reinterpret_cast<uint32_t*>(bits_ + stride_ * y); }
  int width() const { return width_; }
  int height() const { return height_; }
  void copyRow(int from, int to) const { std::memcpy(row(to), row(from), size_t(width_) * 4); }
  void fillRow(int y, uint32_t colour) const { std::fill_n(row(y), width_, colour); }

 private:
  uchar* bits_;
  qsizetype stride_;
  int width_, height_;
};

// Most spans are a few pixels long, so the fill is built for short runs:
// 16-byte stores with the last one overlapping, no scalar tail.
inline void fillSpan(uint32_t* row, int from, int to, uint32_t colour) {
  const int n = to - from;
  if (n <= 0) return;
  uint32_t* p = row + from;
  if (n < 4) {
    p[0] = colour;
    if (n > 1) p[1] = colour;
    if (n > 2) p[2] = colour;
    return;
  }
  const uint32_t quad[4] = {colour, colour, colour, colour};
  uint32_t* const last = p + n - 4;
  for (; p < last; p += 4) std::memcpy(p, quad, sizeof quad);
  std::memcpy(last, quad, sizeof quad);
}

void fillColumnBands(const Surface& s, const std::vector<uint32_t>& palette) {
  const int w = s.width();
  uint32_t* first = s.row(0);
  for (int i = 0; i < kBands; ++i) {
    fillSpan(first, int(int64_t(i) * w / kBands), int(int64_t(i + 1) * w / kBands), palette[size_t(i)]);
  }
  for (int y = 1; y < s.height(); ++y) s.copyRow(0, y);
}

void fillRowBands(const Surface& s, const std::vector<uint32_t>& palette) {
  const int h = s.height();
  for (int i = 0; i < kBands; ++i) {
    const int from = int(int64_t(i) * h / kBands);
    const int to = int(int64_t(i + 1) * h / kBands);
    for (int y = from; y < to; ++y) s.fillRow(y, palette[size_t(i)]);
  }
}

void fillMirroredRows(const Surface& s, const std::vector<uint32_t>& palette) {
  const int h = s.height();
  for (int y = 0; y < h; ++y) s.fillRow(y, palette[size_t(std::min(y, h - 1 - y))]);
}

void fillMirroredColumns(const Surface& s, const std::vector<uint32_t>& palette) {
  const int w = s.width();
  uint32_t* first = s.row(0);
  for (int x = 0; x < w; ++x) first[x] = palette[size_t(std::min(x, w - 1 - x))];
  for (int y = 1; y < s.height(); ++y) s.copyRow(0, y);
}

// Vertically symmetric kinds paint the top half (with the middle row); each
// row is repeated in the bottom half at once, while it is still in the cache.
void mirrorRowDown(const Surface& s, int y) {
  if (s.height() - 1 - y != y) s.copyRow(y, s.height() - 1 - y);
}

// ⌊n / d⌋ and ⌈n / d⌉ for n ≥ 0, d > 0 from a guess n × (1 / d), made exact.
int64_t floorDivByReciprocal(int64_t n, int64_t d, double reciprocal) {
  int64_t q = int64_t(double(n) * reciprocal);
  while (q > 0 && q * d > n) --q;
  while ((q + 1) * d <= n) ++q;
  return q;
}
int64_t ceilDivByReciprocal(int64_t n, int64_t d, double reciprocal) {
  const int64_t q = floorDivByReciprocal(n, d, reciprocal);
  return q * d == n ? q : q + 1;
}

void fillRectangles(const Surface& s, const std::vector<uint32_t>& palette) {
  const int w = s.width();
  const int h = s.height();
  // Columns coloured by their own level; a row takes the smaller of the two.
  std::vector<int> columnLevel(static_cast<size_t>(w));
  std::vector<uint32_t> columnColour(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) {
    columnLevel[size_t(x)] = rectangleLevel(std::min(x, w - 1 - x), w);
    columnColour[size_t(x)] = palette[size_t(columnLevel[size_t(x)])];
  }
  const auto leftHalfEnd = columnLevel.begin() + (w + 1) / 2;
  for (int y = 0; y < (h + 1) / 2; ++y) {
    const int level = rectangleLevel(y, h);
    // Columns of a lower level than the row keep their colour; the middle
    // stretch takes the row's.
    const int a = int(std::lower_bound(columnLevel.begin(), leftHalfEnd, level) - columnLevel.begin());
    uint32_t* row = s.row(y);
    if (a >= (w + 1) / 2) {
      std::memcpy(row, columnColour.data(), size_t(w) * 4);
      continue;
    }
    std::memcpy(row, columnColour.data(), size_t(a) * 4);
    fillSpan(row, a, w - a, palette[size_t(level)]);
    std::memcpy(row + (w - a), columnColour.data() + (w - a), size_t(a) * 4);
    mirrorRowDown(s, y);
  }
}

void fillEllipses(const Surface& s, const std::vector<uint32_t>& palette) {
  const int w = s.width();
  const int h = s.height();
  const EllipseLimits limit(w, h);
  const int64_t w2 = int64_t(w) * w;
  const int64_t h2 = int64_t(h) * h;
  const double inverseH2 = 1.0 / double(h2);
  const int empty = (w + 1) / 2;  // left edge of an ellipse missing this row
  std::vector<int> left(kEllipses);
  for (int y = 0; y < (h + 1) / 2; ++y) {
    const int64_t dy2 = 2 * int64_t(y) + 1 - h;
    const int64_t t = dy2 * dy2 * w2;
    left[0] = 0;
    for (int k = 1; k < kEllipses; ++k) {
      const int64_t room = limit(k) - t;
      if (room < 0) {
        std::fill(left.begin() + k, left.begin() + kEllipses, empty);
        break;
      }
      // m = the largest |dx2| with dx2² H² ≤ room: a square-root guess, made exact.
      int64_t m = int64_t(std::sqrt(double(room) * inverseH2));
      while (m > 0 && m * m * h2 > room) --m;
      while ((m + 1) * (m + 1) * h2 <= room) ++m;
      left[size_t(k)] = clampInt(firstColumnFromOffset(-m, w), 0, empty);
    }
    uint32_t* row = s.row(y);
    for (int k = 0; k < kEllipses - 1; ++k) {
      const int from = left[size_t(k)];
      const int to = left[size_t(k + 1)];
      fillSpan(row, from, to, palette[size_t(k)]);
      fillSpan(row, w - to, w - from, palette[size_t(k)]);
    }
    fillSpan(row, left[kEllipses - 1], w - left[kEllipses - 1], palette[kEllipses - 1]);
    mirrorRowDown(s, y);
  }
}

// The fan is symmetric under a half turn: each span of a top row is painted
// at once, reversed, into the matching bottom row.
struct FanRows {
  uint32_t* top;
  uint32_t* bottom;
  int width;
  void span(int from, int to, uint32_t colour) const {
    fillSpan(top, from, to, colour);
    fillSpan(bottom, width - to, width - from, colour);
  }
};

// One row above the centre of the fan (dy2 < 0). Left to right it crosses the
// pieces of the left edge, the top edge, then the right edge.
// inverse[i] = 1 / (i × H) for the side edges' boundaries.
void fillFanRows(const FanRows& rows, int w, int h, int y, const std::vector<uint32_t>& palette,
                 const std::vector<double>& inverse) {
  const int64_t ay = (int64_t(h) - 2 * y - 1) * w;  // |dy2| × W
  const int64_t half = kFanHalf;
  // Top-edge region: −ay ≤ dx2 × H ≤ ay.
  const int xL = clampInt(firstColumnFromOffset(ceilDiv(-ay, h), w), 0, w);
  const int xR = clampInt(firstColumnFromOffset(ceilDiv(ay + 1, h), w), xL, w);

  // Left edge: j = ⌊128 ay / (−dx2 H)⌋ grows to the right, step 127 − j.
  if (xL > 0) {
    int x = 0;
    int j = int(floorDiv(half * ay, int64_t(w - 1) * h));
    while (x < xL) {
      int next = xL;
      if (j < kFanHalf - 1) {
        // The largest −dx2 reaching piece j + 1.
        const int64_t u = floorDivByReciprocal(half * ay, int64_t(j + 1) * h, inverse[size_t(j + 1)]);
        next = clampInt(ceilDiv(int64_t(w) - 1 - u, 2), x, xL);
      }
      rows.span(x, next, palette[size_t(kFanHalf - 1 - j)]);
      x = next;
      ++j;
    }
  }
  // Top edge: s = 128 + ⌊128 dx2 H / ay⌋, the step itself.
  if (xR > xL) {
    int s = clampInt(half + floorDiv(half * (2 * int64_t(xL) + 1 - w) * h, ay), 0, kBands - 1);
    CeilDivWalk walk((s + 1 - half) * ay, ay, half * h);  // least dx2 of piece s + 1, s + 2, …
    int x = xL;
    while (x < xR) {
      int next = xR;
      if (s < kBands - 1) {
        next = clampInt(firstColumnFromOffset(walk.value(), w), x, xR);
        walk.next();
      }
      rows.span(x, next, palette[size_t(s)]);
      x = next;
      ++s;
    }
  }
  // Right edge: k = 128 + ⌊−128 ay / (dx2 H)⌋ grows to the right, step 255 − k.
  if (xR < w) {
    int x = xR;
    int k = clampInt(half + floorDiv(-half * ay, (2 * int64_t(xR) + 1 - w) * h), 0, kFanHalf - 1);
    while (x < w) {
      int next = w;
      if (k < kFanHalf - 1) {
        // The least dx2 of piece k + 1.
        const int64_t v = ceilDivByReciprocal(half * ay, (half - k - 1) * h, inverse[size_t(half - k - 1)]);
        next = clampInt(firstColumnFromOffset(v, w), x, w);
      }
      rows.span(x, next, palette[size_t(kBands - 1 - k)]);
      x = next;
      ++k;
    }
  }
}

void fillFan(const Surface& s, const std::vector<uint32_t>& palette) {
  const int w = s.width();
  const int h = s.height();
  std::vector<double> inverse(kFanHalf + 1);
  for (int i = 1; i <= kFanHalf; ++i) inverse[size_t(i)] = 1.0 / (double(i) * h);
  for (int y = 0; 2 * y + 1 < h; ++y) {
    fillFanRows(FanRows{s.row(y), s.row(h - 1 - y), w}, w, h, y, palette, inverse);
  }
  if (h % 2 == 1) s.fillRow(h / 2, palette[kFanHalf - 1]);  // the middle row meets both side edges halfway
}

void fillDiagonal(const Surface& s, const std::vector<uint32_t>& palette) {
  const int w = s.width();
  const int h = s.height();
  const int64_t wh = int64_t(w) * h;
  const int64_t quarter = kBands / 4;
  for (int y = 0; y < h; ++y) {
    const int64_t c = quarter * w * (2 * int64_t(y) + 1);
    int step = diagonalStep(0, y, w, h);
    // Least 2x + 1 of band step + 1, step + 2, …: 64 H (2x + 1) + c ≥ band × W H.
    CeilDivWalk walk((step + 1) * wh - c, wh, quarter * h);
    uint32_t* row = s.row(y);
    int x = 0;
    while (x < w) {
      int next = w;
      if (step < kBands - 1) {
        next = clampInt(ceilDiv(walk.value() - 1, 2), x, w);
        walk.next();
      }
      fillSpan(row, x, next, palette[size_t(step)]);
      x = next;
      ++step;
    }
  }
}

void fillKnownFormat(QImage& target, int kind, QRgb colour1, QRgb colour2) {
  const Surface surface(target);
  const int last = gradientLastStep(kind, surface.width(), surface.height());
  std::vector<uint32_t> palette(size_t(last) + 1);
  for (int step = 0; step <= last; ++step) palette[size_t(step)] = gradientColour(colour1, colour2, step, last);
  switch (kind) {
    case 0: fillColumnBands(surface, palette); break;
    case 2: fillEllipses(surface, palette); break;
    case 3: fillRectangles(surface, palette); break;
    case 4: fillMirroredRows(surface, palette); break;
    case 5: fillMirroredColumns(surface, palette); break;
    case 10: fillFan(surface, palette); break;
    case 12: fillDiagonal(surface, palette); break;
    default: fillRowBands(surface, palette); break;
  }
}

}  // namespace

int gradientKindForNumber(int number) {
  static constexpr int kKinds[] = {1, 0, 2, 3, 4, 5, 10, 12};
  if (number < 1 || number > 8) return kKinds[0];
  return kKinds[number - 1];
}

QRgb gradientColour(QRgb colour1, QRgb colour2, int step, int lastStep) {
  if (lastStep <= 0) return colour1 | 0xFF000000u;
  const auto channel = [&](int c1, int c2) { return c1 + roundedShare(c2 - c1, step, lastStep); };
  return qRgb(channel(qRed(colour1), qRed(colour2)), channel(qGreen(colour1), qGreen(colour2)),
              channel(qBlue(colour1), qBlue(colour2)));
}

int gradientLastStep(int kind, int width, int height) {
  switch (kind) {
    case 2: return kEllipses - 1;
    case 4: return std::max(0, (height - 1) / 2);
    case 5: return std::max(0, (width - 1) / 2);
    default: return kBands - 1;
  }
}

int gradientStep(int kind, int width, int height, int x, int y) {
  switch (kind) {
    case 0: return bandOf(x, width, kBands);
    case 2:
      return ellipseStep(2 * int64_t(x) + 1 - width, 2 * int64_t(y) + 1 - height, width, height);
    case 3:
      return std::min(rectangleLevel(std::min(x, width - 1 - x), width),
                      rectangleLevel(std::min(y, height - 1 - y), height));
    case 4: return std::min(y, height - 1 - y);
    case 5: return std::min(x, width - 1 - x);
    case 10: return fanStep(x, y, width, height);
    case 12: return diagonalStep(x, y, width, height);
    default: return bandOf(y, height, kBands);
  }
}

void fillGradient(QImage& target, int kind, QRgb colour1, QRgb colour2) {
  if (target.isNull() || target.width() <= 0 || target.height() <= 0) return;
  if (!knownKind(kind)) kind = gradientKindForNumber(0);
  switch (target.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      fillKnownFormat(target, kind, colour1, colour2);
      return;
    default: {
      QImage filled(target.size(), QImage::Format_RGB32);
      fillKnownFormat(filled, kind, colour1, colour2);
      target = filled.convertToFormat(target.format());
      return;
    }
  }
}

}  // namespace slideshow
