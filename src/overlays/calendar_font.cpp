#include "calendar_font.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace overlays {

namespace {

// The em at which the cell ratio is measured: large enough that the rounding
// of ascent and descent to whole pixels does not show.
constexpr int kMeasureSize = 1000;
constexpr int kLargestSize = 1000000;

int roundEven(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(std::nearbyint(value), -1.0e6, 1.0e6));
}

// The system converts points with a rounded multiply-divide; size × 4 ÷ 3
// never ends in a half, so any rounding gives the same.
int pointsToPixels(int points) { return roundEven(points * double(CalendarFont::kPixelsPerInch) / 72.0); }

}  // namespace

CalendarFont::CalendarFont(QString family)
    : family_(family.isEmpty() ? QStringLiteral("Verdana") : std::move(family)) {}

int CalendarFont::cellFontSize(int cellHeight) { return roundEven(-72.0 * cellHeight / kPixelsPerInch); }

CalendarFont::Pixels CalendarFont::pixelsOf(int fontSize) {
  if (fontSize == -1) fontSize = kDefaultPoints;
  if (fontSize > 0) return {pointsToPixels(std::min(fontSize, kLargestSize)), false};
  if (fontSize < 0) return {pointsToPixels(std::min(-fontSize, kLargestSize)), true};
  return {};
}

QFont CalendarFont::base(bool bold) const {
  QFont font(family_);
  font.setBold(bold);
  // Greyscale edges: the sheet is merged from two renderings by one channel,
  // which coloured subpixel edges would spoil.
  font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
  return font;
}

double CalendarFont::cellRatio(bool bold) {
  double& ratio = ratio_[bold ? 1 : 0];
  if (ratio == 0) {
    QFont font = base(bold);
    font.setPixelSize(kMeasureSize);
    const QFontMetricsF metrics(font);
    ratio = (metrics.ascent() + metrics.descent()) / kMeasureSize;
    if (!(ratio > 0.1 && ratio < 10)) ratio = 1;  // a font without sensible metrics: em = cell
  }
  return ratio;
}

int CalendarFont::pixelSizeForCell(int cellHeight, bool bold) {
  if (cellHeight <= 0) return 0;
  const auto key = std::make_pair(cellHeight, bold);
  if (const auto found = sizes_.find(key); found != sizes_.end()) return found->second;
  // The ratio gives the em to within a pixel; of it and its two neighbours
  // the one whose whole-pixel cell comes nearest is taken (the smaller on a tie).
  const int guess = std::max(1, roundEven(cellHeight / cellRatio(bold)));
  int best = guess;
  int bestError = -1;
  for (const int candidate : {guess - 1, guess, guess + 1}) {
    if (candidate < 1) continue;
    QFont font = base(bold);
    font.setPixelSize(candidate);
    const int error = std::abs(QFontMetrics(font).height() - cellHeight);
    if (bestError < 0 || error < bestError) {
      best = candidate;
      bestError = error;
    }
  }
  sizes_.emplace(key, best);
  return best;
}

std::optional<QFont> CalendarFont::font(int fontSize, bool bold, int limit) {
  const Pixels size = pixelsOf(fontSize);
  const int pixels = std::min(size.pixels, limit);
  if (pixels <= 0) return std::nullopt;
  QFont font = base(bold);
  font.setPixelSize(size.cell ? pixelSizeForCell(pixels, bold) : pixels);
  return font;
}

}  // namespace overlays
