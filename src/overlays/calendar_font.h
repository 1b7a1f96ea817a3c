#pragma once

#include <QFont>
#include <QString>

#include <map>
#include <optional>
#include <utility>

namespace overlays {

// The calendar's texts are sized as the system sizes fonts: a size above 0
// is in points (at 96 pixels per inch) and sets the em; a size below 0 is
// the cell height in pixels — ascent plus descent — and −1 is the default
// 20 points. Each font's ratio of cell to em is measured once.
class CalendarFont {
 public:
  explicit CalendarFont(QString family = {});  // empty = "Verdana"

  // The font for a system font size; none for a size of 0, which draws
  // nothing. No em and no cell exceeds `limit` pixels.
  std::optional<QFont> font(int fontSize, bool bold, int limit);

  // The pixel (em) size at which this font's cell is `cellHeight` pixels.
  int pixelSizeForCell(int cellHeight, bool bold);

  // The system font size of day numbers whose cell is `cellHeight` pixels:
  // −72 · height ÷ 96, to the nearest integer, halves to even.
  static int cellFontSize(int cellHeight);
  // What a system font size stands for in pixels: the em for points, the
  // cell for negative sizes; 0 for 0.
  struct Pixels {
    int pixels = 0;
    bool cell = false;
  };
  static Pixels pixelsOf(int fontSize);

  static constexpr int kDefaultPoints = 20;  // a size of −1
  static constexpr int kPixelsPerInch = 96;

 private:
  QFont base(bool bold) const;
  double cellRatio(bool bold);

  QString family_;
  double ratio_[2] = {0, 0};                  // cell ÷ em, plain and bold; 0 = not measured
  std::map<std::pair<int, bool>, int> sizes_;  // (cell height, bold) → pixel size
};

}  // namespace overlays
