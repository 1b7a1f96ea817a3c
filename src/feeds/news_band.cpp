/*
 * Draws one headline as two overlays of equal size and place: a background box and the text with
 * its transparency. Package header values become settings, the settings give a font, and the
 * layout picks a box by measuring the text at trial widths. The text is then painted over black
 * and over white, and the two pictures are merged into one with alpha. Rendering reports false,
 * with both overlays untouched, when there is no text or no room.
 */
#include "news_band.h"

#include "color_ref.h"
#include "feed_text.h"
#include "label_text.h"
#include "merge_black_white.h"
#include "overlay_placement.h"
#include "windows1252.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QTextDocument>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace feeds {

namespace {

// A text document that never fetches anything: no image, file or style sheet.
class ClosedTextDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

 protected:
  QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

void setUpDocument(QTextDocument& doc, const QString& markup, const QFont& font) {
  // The layout adds its own padding, so the document's default margin would shift the text and
  // falsify the measurements.
  doc.setDocumentMargin(0);
  doc.setDefaultFont(font);
  doc.setUndoRedoEnabled(false);
  doc.setHtml(markup);
}

QSize measured(QTextDocument& doc, int width) {
  // This leaves the document wrapped at the trial width, so whoever draws it later must set the
  // final width again.
  doc.setTextWidth(width);
  const QSizeF size = doc.size();
  // A word too long to break can make the ideal width exceed the limit, hence the cap. Rounding up
  // keeps a fraction of a pixel from being cut off.
  return QSize(int(std::ceil(std::min<qreal>(doc.idealWidth(), width))), int(std::ceil(size.height())));
}

void drawDocument(QImage& target, QTextDocument& doc, QPoint at, QRgb colour, QRgb linkColour, int clipHeight) {
  QPainter painter(&target);
  painter.translate(at);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, QColor::fromRgb(colour));
  context.palette.setColor(QPalette::Link, QColor::fromRgb(linkColour));
  context.clip = QRectF(0, 0, doc.textWidth(), clipHeight);
  painter.setClipRect(context.clip);
  doc.documentLayout()->draw(&painter, context);
}

}  // namespace

NewsBandSettings NewsBandSettings::fromHeader(const package::PackageHeader& header) {
  NewsBandSettings s;
  s.boxClear = header.RssBoxClear != 0;
  s.position = header.RssBoxPosition;
  s.margin = std::clamp(header.RssMargin, 0, 10000);
  s.antialiased = header.RssAntialiased;
  s.shadow = header.RssShadow;
  s.colour = slideshow::colorFromColorRef(header.RssFontColor).rgb();
  s.fontName = package::fromWindows1252(header.RssFontName);
  s.italic = header.RssItalic;
  s.bold = header.RssBold;
  s.fontSize = header.RssFontSize;
  return s;
}

QFont NewsBandSettings::font() const {
  slideshow::LabelText label;
  label.fontName = fontName;
  label.fontSize = fontSize;  // held to the label's largest size
  label.style = (bold ? slideshow::kLabelBold : 0) | (italic ? slideshow::kLabelItalic : 0);
  QFont f = slideshow::labelFont(label);
  if (!antialiased) f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

NewsBandBox layoutNewsBand(QSize frame, int margin, int blankWidth, const NewsBandMeasure& measure) {
  NewsBandBox b;
  b.pad = blankWidth + 7;
  // The second point is inclusive, hence the -1. For a 640 by 480 frame, margin 10 and blank width
  // 4, the pad is 11 and the area runs from (21, 21) to (622, 458), which is 602 by 438.
  b.available = QRect(QPoint(margin + b.pad, margin + b.pad), QPoint(frame.width() - margin - 7 - 1,
                                                                       frame.height() - margin - b.pad - 1));
  // The box stays unset on this return, which render() takes as nothing to draw.
  if (b.available.width() <= 0 || b.available.height() <= 0) return b;
  const QSize full = measure(b.available.width());
  const int w = full.width();
  int h = std::max(full.height(), 1);
  if (w <= 0) return b;  // no text: nothing to aim at
  b.textWidth = b.available.width();
  // Aim at a box of about five to two.
  const double x = std::sqrt((double(w) / h) / 5.0 * 2.0);
  // Rewrapping keeps the text's area about the same. A line of 600 by 20 gives x = sqrt(30 / 5 *
  // 2) = 3.46 and d = 173; the text then needs about 69 in height, and 173 to 69 is close to five
  // to two.
  const int d = int(std::lround(w / x));
  if (d > 0 && d < b.available.width()) {
    const QSize cut = measure(d);
    if (cut.height() > b.available.height()) {
      // The narrow form would not fit, so the text keeps the full width and the box takes all the
      // available height.
      h = b.available.height();
    } else {
      h = std::max(cut.height(), 1);
      b.textWidth = d;
      b.cut = true;
    }
  }
  b.textHeight = h;
  // The second term equals the available height, so the padded box never exceeds the frame less
  // its margins: in the example above, 438 + 22 = 460 = 480 - 20.
  const int boxHeight = std::min(h, frame.height() - margin - b.pad - b.available.top()) + 2 * b.pad;
  b.box = QSize(b.textWidth + b.pad + 7, boxHeight);
  return b;
}

QString NewsBand::markupFor(const TRssItem& item) {
  // Titles and descriptions are plain text by now, so a literal "<" in them must be escaped or it
  // would be read as a tag.
  return QStringLiteral("<b><big>") + escapeForMarkup(item.Title.trimmed()) + QStringLiteral("</big></b><br />") +
         escapeForMarkup(item.Description.trimmed());
}

bool NewsBand::render(const TRssItem& item, QSize frame, slideshow::TBitmapOverlay& background,
                      slideshow::TBitmapOverlay& text) const {
  if (item.Title.trimmed().isEmpty() && item.Description.trimmed().isEmpty()) return false;
  const QFont font = settings_.font();
  ClosedTextDocument doc;
  setUpDocument(doc, markupFor(item), font);
  const int blank = QFontMetrics(font).horizontalAdvance(QLatin1Char(' '));
  const NewsBandBox b = layoutNewsBand(frame, settings_.margin, blank, [&doc](int width) { return measured(doc, width); });
  if (b.box.isEmpty()) return false;

  const QPoint at = overlays::placeByCode(settings_.position, frame, b.box, settings_.margin, QPoint(0, 0));
  QImage box(b.box, QImage::Format_ARGB32);
  if (box.isNull()) return false;
  // Either fully transparent, or white at alpha 127 of 255, about half.
  box.fill(settings_.boxClear ? 0u : 0x7FFFFFFFu);
  background.assign(box, at.x(), at.y());

  QImage overBlack(b.box, QImage::Format_RGB32);
  QImage overWhite(b.box, QImage::Format_RGB32);
  overBlack.fill(0xFF000000u);
  overWhite.fill(0xFFFFFFFFu);
  // The last trial measurement may have used a width that the layout then rejected.
  doc.setTextWidth(b.textWidth);
  // Counted from the top of the text, which lies one pad below the top of the box, so the clip
  // ends at the lower edge of the box.
  const int clipHeight = b.box.height() - b.pad;
  constexpr QRgb kLinkBlue = 0xFF0000FFu;  // blue links, as the system's mini-HTML draws them
  for (QImage* scratch : {&overBlack, &overWhite}) {
    // The shadow goes first, one pixel right and down, so that the text covers it. Its links are
    // black too.
    if (settings_.shadow) drawDocument(*scratch, doc, QPoint(b.pad + 1, b.pad + 1), 0xFF000000u, 0xFF000000u, clipHeight);
    drawDocument(*scratch, doc, QPoint(b.pad, b.pad), settings_.colour | 0xFF000000u, kLinkBlue, clipHeight);
  }
  QImage merged(b.box, QImage::Format_ARGB32);
  // Both pictures hold the same drawing on opposite grounds, so they differ only where the ground
  // shows through. That difference carries the alpha of smoothed edges.
  slideshow::MergeBlackWhite(merged, overBlack, overWhite);
  text.assign(merged, at.x(), at.y());
  return true;
}

}  // namespace feeds
