#pragma once

#include "bitmap_overlay.h"
#include "package_header.h"
#include "rss_item.h"

#include <QFont>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QTextDocument;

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
// The width may be more than the wrapping width when a word is wider.
using NewsBandMeasure = std::function<QSize(int wrapWidth)>;
// Empty (box 0 × 0) when there is no room or no text. A cut narrower than the
// widest word widens to it: only a word wider than the band is broken.
NewsBandBox layoutNewsBand(QSize frame, int margin, int blankWidth, const NewsBandMeasure& measure);

// Links are drawn in blue (0x0000FF as a Windows colour).
inline constexpr QRgb kNewsLinkColour = 0xFF0000FFu;

// Draws one headline into the band's two holders: the title in bold, larger
// type above the description. The headline's texts are feed text: its
// emphasis, line breaks and links are drawn, everything else as text
// (safeMarkupFromFeedText), and nothing is ever loaded.
class NewsBand {
 public:
  explicit NewsBand(NewsBandSettings settings) : settings_(std::move(settings)) {}

  const NewsBandSettings& settings() const { return settings_; }

  // The band's markup for a headline.
  static QString markupFor(const TRssItem& item);
  // The text of each line (but empty ones) as the band wraps it in `frame`;
  // empty when it draws nothing.
  QStringList lines(const TRssItem& item, QSize frame) const;
  // False (holders untouched) for an empty headline or a frame with no room.
  // `shownLines`, when given, receives the lines drawn.
  bool render(const TRssItem& item, QSize frame, slideshow::TBitmapOverlay& background,
              slideshow::TBitmapOverlay& text, QStringList* shownLines = nullptr) const;

 private:
  // Sets the document up at the band's wrapping width.
  NewsBandBox layOut(QTextDocument& doc, const TRssItem& item, QSize frame) const;

  NewsBandSettings settings_;
};

}  // namespace feeds
