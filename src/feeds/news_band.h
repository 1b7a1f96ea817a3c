#pragma once

#include "bitmap_overlay.h"
#include "package_header.h"
#include "rss_item.h"

#include <QFont>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>

#include <functional>

namespace feeds {

// How the news band looks, from the package header.
struct NewsBandSettings {
  bool boxClear = false;  // fully transparent box; else white at alpha 127
  int position = 0;       // overlay position code 0–6; others leave the box at (0, 0)
  int margin = 0;
  bool antialiased = true;
  bool shadow = false;
  QRgb colour = qRgb(0, 0, 0);
  QString fontName;
  bool italic = false;
  bool bold = false;
  int fontSize = 10;  // points

  static NewsBandSettings fromHeader(const package::PackageHeader& header);
  QFont font() const;
};

// The band's box for a text that `measure` sizes: given a wrapping width it
// returns the width and height the wrapped text needs.
struct NewsBandBox {
  int pad = 0;          // a blank's width + 7
  QRect available;      // where the text may go
  int textWidth = 0;    // the wrapping width used
  int textHeight = 0;
  bool cut = false;     // the width was cut toward a box of about five to two
  QSize box;            // the band's size
};
using NewsBandMeasure = std::function<QSize(int wrapWidth)>;
// Empty (box 0 × 0) when there is no room or no text.
NewsBandBox layoutNewsBand(QSize frame, int margin, int blankWidth, const NewsBandMeasure& measure);

// Draws one headline into the band's two holders: the title in bold, larger
// type above the description. The headline's texts are plain text, escaped
// before the band's own markup goes around them; nothing is loaded.
class NewsBand {
 public:
  explicit NewsBand(NewsBandSettings settings) : settings_(std::move(settings)) {}

  const NewsBandSettings& settings() const { return settings_; }

  // The band's markup for a headline.
  static QString markupFor(const TRssItem& item);
  // False (holders untouched) for an empty headline or a frame with no room.
  bool render(const TRssItem& item, QSize frame, slideshow::TBitmapOverlay& background,
              slideshow::TBitmapOverlay& text) const;

 private:
  NewsBandSettings settings_;
};

}  // namespace feeds
