/*
 * Turns one headline into two images for the overlay holders: a background box and the text to lay
 * over it. The headline's markup goes into a QTextDocument that loads nothing; layoutNewsBand()
 * asks measured() for sizes at trial widths and picks the wrapping width and the box. render()
 * then draws the document over black and over white and has the pair merged into one image with
 * alpha. lines() takes the same layout path, so its wrapping agrees with what render() draws.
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
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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
  // The band adds its own pad, so the document's default margin would count twice in the measured
  // sizes.
  doc.setDocumentMargin(0);
  doc.setDefaultFont(font);
  doc.setUndoRedoEnabled(false);
  doc.setHtml(markup);
}

void setWrapMode(QTextDocument& doc, QTextOption::WrapMode mode) {
  QTextOption option = doc.defaultTextOption();
  option.setWrapMode(mode);
  doc.setDefaultTextOption(option);
}

// The width the text needs when words are never broken (more than `width`
// when a word is wider), and its height wrapped at `width`, where only a word
// wider than `width` is broken.
QSize measured(QTextDocument& doc, int width) {
  // Two passes, because idealWidth() shows a word wider than the band only while words stay whole,
  // and the height must come from the mode used for drawing. The document is left in that second
  // mode, at the width last tried.
  setWrapMode(doc, QTextOption::WordWrap);
  doc.setTextWidth(width);
  const qreal needed = doc.idealWidth();
  setWrapMode(doc, QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc.setTextWidth(width);
  return QSize(int(std::ceil(needed)), int(std::ceil(doc.size().height())));
}

// The links' colour is their own character format, so that the shadow can
// draw them black.
void colourLinks(QTextDocument& doc, QRgb colour) {
  // The positions are gathered first, since changing a format may split or join the fragments
  // being walked.
  std::vector<std::pair<int, int>> links;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isAnchor()) links.emplace_back(it.fragment().position(), it.fragment().length());
  QTextCharFormat format;
  format.setForeground(QColor::fromRgb(colour));
  for (const auto& [position, length] : links) {
    QTextCursor cursor(&doc);
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    // Merging replaces only the foreground, so a link keeps its underline and type, and a later
    // call overwrites the colour of an earlier one.
    cursor.mergeCharFormat(format);
  }
}

void drawDocument(QImage& target, QTextDocument& doc, QPoint at, QRgb colour, QRgb linkColour, int clipHeight) {
  colourLinks(doc, linkColour);
  QPainter painter(&target);
  painter.translate(at);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, QColor::fromRgb(colour));
  context.palette.setColor(QPalette::Link, QColor::fromRgb(linkColour));
  // The painter has been moved to `at`, so the clip is in the document's coordinates.
  context.clip = QRectF(0, 0, doc.textWidth(), clipHeight);
  painter.setClipRect(context.clip);
  doc.documentLayout()->draw(&painter, context);
}

}  // namespace

NewsBandSettings NewsBandSettings::fromHeader(const package::PackageHeader& header) {
  NewsBandSettings s;
  s.boxClear = header.RssBoxClear != 0;
  s.position = header.RssBoxPosition;
  // Keeps a negative or huge margin from the header out of the layout's sums.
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
  // QRect corners are inclusive, hence the -1. A frame of 800 × 600 with margin 10 and a blank of
  // 4 gives pad 11, corners (21, 21) and (782, 578), and so 762 × 558 for the text.
  b.available = QRect(QPoint(margin + b.pad, margin + b.pad), QPoint(frame.width() - margin - 7 - 1,
                                                                       frame.height() - margin - b.pad - 1));
  // Returning before the box is set leaves it empty, which is what the callers test for.
  if (b.available.width() <= 0 || b.available.height() <= 0) return b;
  const int availableWidth = b.available.width();
  const QSize full = measure(availableWidth);
  const int w = std::min(full.width(), availableWidth);  // a word wider than the band is broken
  int h = std::max(full.height(), 1);
  if (w <= 0) return b;  // no text: nothing to aim at
  b.textWidth = availableWidth;
  // Aim at a box of about five to two.
  const double x = std::sqrt((double(w) / h) / 5.0 * 2.0);
  // Keeps the text's area while changing its shape: 450 × 20 gives x = 3 and d = 150, and the same
  // area is then 60 high, which is five to two. The real height comes from measuring again.
  int d = int(std::lround(w / x));
  if (d > 0 && d < availableWidth) {
    QSize cut = measure(d);
    // Words are broken only when wider than the band: a narrower cut widens
    // to the widest word.
    if (cut.width() > d) {
      d = std::min(cut.width(), availableWidth);
      // The wider width wraps differently, so the height from the first cut no longer holds.
      if (d < availableWidth) cut = measure(d);
    }
    if (d >= availableWidth) {
      // the full width after all
    } else if (cut.height() > b.available.height()) {
      // Too tall once cut: the text keeps the full width, and the box takes all the height there
      // is.
      h = b.available.height();
    } else {
      h = std::max(cut.height(), 1);
      b.textWidth = d;
      b.cut = true;
    }
  }
  b.textHeight = h;
  // Holds the box between the margins: with the numbers above, a text 900 high is held to 558, and
  // the box becomes 558 + 22 = 580, which is 600 less both margins.
  const int boxHeight = std::min(h, frame.height() - margin - b.pad - b.available.top()) + 2 * b.pad;
  b.box = QSize(b.textWidth + b.pad + 7, boxHeight);
  return b;
}

QString NewsBand::markupFor(const TRssItem& item) {
  // The title can sit inside these tags because its own elements come back balanced and cannot
  // close them.
  return QStringLiteral("<b><big>") + safeMarkupFromFeedText(item.Title) + QStringLiteral("</big></b><br />") +
         safeMarkupFromFeedText(item.Description);
}

namespace {

bool hasText(const TRssItem& item) {
  // Asked of the two texts and not of markupFor(), whose result holds tags and a line break even
  // for an empty headline.
  return !safeMarkupFromFeedText(item.Title).isEmpty() || !safeMarkupFromFeedText(item.Description).isEmpty();
}

}  // namespace

NewsBandBox NewsBand::layOut(QTextDocument& doc, const TRssItem& item, QSize frame) const {
  const QFont font = settings_.font();
  setUpDocument(doc, markupFor(item), font);
  const int blank = QFontMetrics(font).horizontalAdvance(QLatin1Char(' '));
  const NewsBandBox b = layoutNewsBand(frame, settings_.margin, blank, [&doc](int width) { return measured(doc, width); });
  // The last width measured may be a cut that was turned down, so the chosen one is set again
  // before anything is drawn or read.
  if (!b.box.isEmpty()) doc.setTextWidth(b.textWidth);
  return b;
}

namespace {

// Each line's text without the blanks and the line break at its ends; empty
// lines are left out.
QStringList linesOf(const QTextDocument& doc) {
  QStringList out;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    for (int i = 0; layout && i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      // A br tag becomes a line separator inside the block's text, so it has to be taken out of
      // the line it ends.
      const QString text = block.text().mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
      if (!text.isEmpty()) out += text;
    }
  }
  return out;
}

}  // namespace

QStringList NewsBand::lines(const TRssItem& item, QSize frame) const {
  if (!hasText(item)) return {};
  ClosedTextDocument doc;
  if (layOut(doc, item, frame).box.isEmpty()) return {};
  return linesOf(doc);
}

bool NewsBand::render(const TRssItem& item, QSize frame, slideshow::TBitmapOverlay& background,
                      slideshow::TBitmapOverlay& text, QStringList* shownLines) const {
  if (!hasText(item)) return false;
  ClosedTextDocument doc;
  const NewsBandBox b = layOut(doc, item, frame);
  if (b.box.isEmpty()) return false;

  const QPoint at = overlays::placeByCode(settings_.position, frame, b.box, settings_.margin, QPoint(0, 0));
  QImage box(b.box, QImage::Format_ARGB32);
  // Both holders are still untouched here, as a false result promises.
  if (box.isNull()) return false;
  // The fill value is written as a raw pixel; ARGB32 is not premultiplied, so white stays 255
  // beside its alpha of 127.
  box.fill(settings_.boxClear ? 0u : 0x7FFFFFFFu);
  background.assign(box, at.x(), at.y());

  QImage overBlack(b.box, QImage::Format_RGB32);
  QImage overWhite(b.box, QImage::Format_RGB32);
  // Where the two images end up equal the text is opaque; where they still differ by the full 255
  // nothing was drawn. The drawing must therefore be the same on both.
  overBlack.fill(0xFF000000u);
  overWhite.fill(0xFFFFFFFFu);
  // Measured from the text's top at pad, this ends at the box's lower edge: a box 580 high with
  // pad 11 gives 569, and 11 + 569 = 580.
  const int clipHeight = b.box.height() - b.pad;
  for (QImage* scratch : {&overBlack, &overWhite}) {
    // The shadow goes first, one pixel right and down, so that the text covers it. Its black link
    // colour also undoes the blue left by the pass before.
    if (settings_.shadow) drawDocument(*scratch, doc, QPoint(b.pad + 1, b.pad + 1), 0xFF000000u, 0xFF000000u, clipHeight);
    drawDocument(*scratch, doc, QPoint(b.pad, b.pad), settings_.colour | 0xFF000000u, kNewsLinkColour, clipHeight);
  }
  QImage merged(b.box, QImage::Format_ARGB32);
  slideshow::MergeBlackWhite(merged, overBlack, overWhite);
  // Placed at the same point as the background, so that the pad around the text comes out right.
  text.assign(merged, at.x(), at.y());
  if (shownLines) *shownLines = linesOf(doc);
  return true;
}

}  // namespace feeds
