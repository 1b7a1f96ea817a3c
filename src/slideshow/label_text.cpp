/*
 * Turns a caption into pixels in three stages: the font is measured, the text rectangle is placed
 * on the target, and box, shadow and text are painted there. Measuring and drawing share the same
 * line splitting and font selection, so their sizes agree. Plain lines go straight to the painter,
 * while smoothed lines pass through an enlarged mask that is reduced to coverage and then tinted.
 * Metrics supplied by a caller must belong to the same label, because lines and smoothed sizes are
 * matched by index.
 */
#include "label_text.h"

#include "color_ref.h"
#include "position_kind.h"
#include "windows1252.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace slideshow {
namespace {

// The text rectangle after placement and the smoothed widening (what the
// box surrounds and where the lines start), and the rectangle returned.
struct LabelLayout {
  QRect text;
  QRect result;
};

// For a smoothed label with text 100 × 40, line height 20, space width 5 and two lines at most 98
// wide, text becomes 105 × 40 and result 108 × 80: each line adds 20 to the height, and 98 + 2 × 5
// exceeds 105.
LabelLayout layOut(const LabelText& label, QSize target, const LabelMetrics& metrics) {
  LabelLayout layout;
  layout.text = QRect(placeByPositionKind(label.positionKind, metrics.text, target, label.x, label.y), metrics.text);
  if (!label.smoothed) {
    layout.result = layout.text;
    return layout;
  }
  // Placement has already used the unwidened size; setWidth moves only the right edge, so the left
  // edge stays where it was placed.
  layout.text.setWidth(layout.text.width() + metrics.spaceWidth);
  layout.result = layout.text;
  for (const QSize& line : metrics.smoothedLines) {
    layout.result.setHeight(layout.result.height() + metrics.lineHeight);
    const int wanted = line.width() + 2 * metrics.spaceWidth;
    if (line.width() > 0 && layout.result.width() < wanted) layout.result.setWidth(wanted);
  }
  return layout;
}

// Needs a font sized in pixels, as labelFont makes it; pixelSize() is −1 for a font sized in
// points.
QFont scaledFont(const QFont& font, int factor) {
  QFont scaled = font;
  scaled.setPixelSize(font.pixelSize() * factor);
  return scaled;
}

// Coverage of one smoothed line over `area` (in the line's own coordinates):
// the line drawn white on black at `factor` times the size, each result
// pixel the mean blue of its factor × factor block.
QImage smoothedCoverage(const QFont& font, const QString& line, QRect area, int factor) {
  QImage large(area.size() * factor, QImage::Format_RGB32);
  // QImage is null when the area is empty or the allocation fails; the caller then skips the line.
  if (large.isNull()) return {};
  large.fill(0xFF000000u);
  {
    const QFont big = scaledFont(font, factor);
    QPainter painter(&large);
    painter.setFont(big);
    painter.setPen(QColor(255, 255, 255));
    // drawText takes the baseline, hence the added ascent. The negative offset shifts the wanted
    // part to the image origin: at factor 2, an area starting at x = 10 starts the line at −20.
    painter.drawText(QPointF(-area.x() * factor, -area.y() * factor + QFontMetrics(big).ascent()), line);
  }
  QImage coverage(area.size(), QImage::Format_Alpha8);
  if (coverage.isNull()) return {};
  const int block = factor * factor;
  for (int y = 0; y < area.height(); ++y) {
    uchar* out = coverage.scanLine(y);
    for (int x = 0; x < area.width(); ++x) {
      int sum = 0;
      for (int dy = 0; dy < factor; ++dy) {
        const auto* row = reinterpret_cast<const QRgb*>(large.constScanLine(y * factor + dy)) + x * factor;
        // White on black with grey antialiasing has equal channels, so one is enough. At factor 2
        // the sum is at most 4 × 255 = 1020, and dividing by 4 fits a byte.
        for (int dx = 0; dx < factor; ++dx) sum += qBlue(row[dx]);
      }
      out[x] = uchar(sum / block);
    }
  }
  return coverage;
}

// `colour` (its alpha byte the master alpha) with the coverage as alpha.
QImage tinted(const QImage& coverage, QRgb colour) {
  QImage layer(coverage.size(), QImage::Format_ARGB32_Premultiplied);
  const int master = qAlpha(colour);
  for (int y = 0; y < coverage.height(); ++y) {
    const uchar* in = coverage.constScanLine(y);
    auto* out = reinterpret_cast<QRgb*>(layer.scanLine(y));
    for (int x = 0; x < coverage.width(); ++x) {
      // The premultiplied format needs colour channels no larger than alpha. Coverage 128 with
      // master 255 gives alpha 128, and white is stored as 128 in each channel.
      out[x] = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), in[x] * master / 255));
    }
  }
  return layer;
}

// One smoothed line of `size` at `at`, its shadow first. Only the part that
// can reach the target (the shadow lies one pixel further) is drawn large.
void drawSmoothedLine(QPainter& painter, QSize targetSize, const QFont& font, const QString& line, QPoint at,
                      QSize size, QRgb colour, bool shadow) {
  // Spans columns −1 to width − 1, and rows likewise: a glyph pixel at −1 is itself outside the
  // target, but its shadow lands on 0.
  const QRect reach = QRect(-1, -1, targetSize.width() + 1, targetSize.height() + 1);
  const QRect visible = QRect(at, size) & reach;
  if (visible.isEmpty()) return;
  // Translating by −at turns target coordinates into the line's own, which smoothedCoverage
  // expects.
  const QImage coverage = smoothedCoverage(font, line, visible.translated(-at), 1 << kLabelSupersampling);
  if (coverage.isNull()) return;
  if (shadow) painter.drawImage(visible.topLeft() + QPoint(1, 1), tinted(coverage, 0xFF000000u));
  painter.drawImage(visible.topLeft(), tinted(coverage, colour | 0xFF000000u));
}

}  // namespace

LabelText LabelText::fromItem(const package::TSaverItem& item) {
  LabelText label;
  label.text = package::fromWindows1252(item.Caption);
  label.positionKind = item.LabelPosition;
  label.fontColour = colorFromColorRef(item.FontColor).rgb();
  label.x = item.LabelX;
  label.y = item.LabelY;
  label.backColour = colorFromColorRef(item.LabelBackColor).rgb();
  label.transparent = item.LabelTransparent != 0;
  label.smoothed = item.LabelAntialiased != 0;
  label.shadow = item.LabelShadow != 0;
  label.fontName = package::fromWindows1252(item.FontName);
  label.fontSize = item.FontSize;
  label.style = item.FontStyle;
  return label;
}

int labelPixelSize(int fontSize) {
  // Clamping first also keeps the multiplication below from overflowing. Size 20 gives (1920 + 36)
  // / 72 = 27 pixels, and 12 gives 16.
  const int points = fontSize < 1 ? kDefaultLabelFontSize : std::min(fontSize, kMaxLabelFontSize);
  return (points * 96 + 36) / 72;  // rounded, as the system converts points at 96 dots per inch
}

QFont labelFont(const LabelText& label) {
  const QString name = label.fontName.isEmpty() ? QString::fromLatin1(kDefaultLabelFont) : label.fontName;
  QFont font;
  if (name.compare(QLatin1String(kDefaultLabelFont), Qt::CaseInsensitive) == 0) {
    // The second family is used only where the first is unavailable.
    font.setFamilies({name, QString::fromLatin1(kVerdanaStandIn)});
  } else {
    font.setFamily(name);
  }
  font.setPixelSize(labelPixelSize(label.fontSize));
  font.setUnderline(label.style & kLabelUnderline);
  font.setBold(label.style & kLabelBold);
  font.setItalic(label.style & kLabelItalic);
  font.setStrikeOut(label.style & kLabelStrikeOut);
  // Greyscale antialiasing: the label is merged from two renderings by one
  // channel, which coloured subpixel edges would spoil.
  font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
  return font;
}

QStringList labelLines(const QString& text) {
  QString lines = text;
  // Pairs must be replaced first, otherwise each CR LF would become two breaks and add an empty
  // line. Empty text still yields one empty line.
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return lines.split(QLatin1Char('\n'));
}

LabelMetrics measureLabel(const LabelText& label) {
  const QFont font = labelFont(label);
  const QFontMetrics metrics(font);
  const QStringList lines = labelLines(label.text);
  LabelMetrics measured;
  measured.lineHeight = metrics.height();
  measured.spaceWidth = metrics.horizontalAdvance(QLatin1Char(' '));
  int width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  measured.text = QSize(width, measured.lineHeight * int(lines.size()));
  if (label.smoothed) {
    const int factor = 1 << kLabelSupersampling;
    const QFontMetrics large(scaledFont(font, factor));
    for (const QString& line : lines) {
      // The trailing space and the extra unit leave room for the last glyph, and make even an
      // empty line at least 1 wide. At factor 2 an advance of 101 gives 102, stored as 51.
      const int lineWidth = (large.horizontalAdvance(line + QLatin1Char(' ')) / factor + 1) * factor;
      // Rounds up to a multiple of the factor: 33 becomes 34, stored as 17.
      const int lineHeight = (large.height() + factor - 1) / factor * factor;
      measured.smoothedLines.emplace_back(lineWidth / factor, lineHeight / factor);
    }
  }
  return measured;
}

// Shares layOut with drawing, so it gives the rectangle DrawLabelText would return without
// painting.
QRect labelRect(const LabelText& label, QSize target, const LabelMetrics& metrics) {
  return layOut(label, target, metrics).result;
}

QRect DrawLabelText(QImage& target, const LabelText& label) {
  return DrawLabelText(target, label, measureLabel(label));
}

QRect DrawLabelText(QImage& target, const LabelText& label, const LabelMetrics& metrics) {
  const LabelLayout layout = layOut(label, target.size(), metrics);
  // A painter cannot open on a null image, but the caller still gets the rectangle.
  if (target.isNull()) return layout.result;
  const QFont font = labelFont(label);
  const QRgb colour = label.fontColour | 0xFF000000u;
  QPainter painter(&target);
  if (!label.transparent) {
    // The box follows the text rectangle, not the larger returned one: text of 105 × 40 gets a box
    // of 115 × 50.
    painter.fillRect(layout.text.adjusted(-kLabelBoxMargin, -kLabelBoxMargin, kLabelBoxMargin, kLabelBoxMargin),
                     QColor::fromRgb(label.backColour | 0xFF000000u));
  }
  const QStringList lines = labelLines(label.text);
  if (label.smoothed) {
    int top = layout.text.top();
    // The second bound protects against supplied metrics with fewer smoothed lines than the text
    // has.
    for (qsizetype i = 0; i < lines.size() && i < qsizetype(metrics.smoothedLines.size()); ++i) {
      const QSize size = metrics.smoothedLines[size_t(i)];
      drawSmoothedLine(painter, target.size(), font, lines[i], QPoint(layout.text.left(), top), size, colour,
                       label.shadow);
      // Smoothed lines advance by their own reduced height, which can differ from
      // metrics.lineHeight.
      top += size.height();
    }
    return layout.result;
  }
  painter.setFont(font);
  const int ascent = QFontMetrics(font).ascent();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QPoint baseline(layout.text.left(), layout.text.top() + int(i) * metrics.lineHeight + ascent);
    if (label.shadow) {
      painter.setPen(QColor(0, 0, 0));
      // The shadow goes first so that the coloured text covers it where they overlap.
      painter.drawText(baseline + QPoint(1, 1), lines[i]);
    }
    painter.setPen(QColor::fromRgb(colour));
    painter.drawText(baseline, lines[i]);
  }
  return layout.result;
}

}  // namespace slideshow
