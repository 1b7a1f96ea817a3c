#pragma once

#include "saver_records.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace slideshow {

// Style bits of a label's font.
enum LabelStyle : int {
  kLabelUnderline = 1,
  kLabelBold = 2,
  kLabelItalic = 4,
  kLabelStrikeOut = 8,
};

inline constexpr int kDefaultLabelFontSize = 20;  // points, for a size of −1
inline constexpr int kMaxLabelFontSize = 1000;    // points; larger sizes are held here
inline constexpr char kDefaultLabelFont[] = "Verdana";
// Where Verdana is not installed the default font falls back to DejaVu Sans:
// the font fontconfig itself picks for it, with the same wide, open letter
// shapes and large x-height, so captions keep their length and line breaks.
inline constexpr char kVerdanaStandIn[] = "DejaVu Sans";
// The background box reaches this far beyond the text on every side.
inline constexpr int kLabelBoxMargin = 5;
// Smoothed text is drawn at 2^k times its size and reduced.
inline constexpr int kLabelSupersampling = 1;

// Everything DrawLabelText draws: one caption with its look and place.
struct LabelText {
  QString text;  // lines end at CR LF, CR or LF
  QRgb fontColour = 0xFFFFFFFF;
  QRgb backColour = 0xFF000000;
  bool transparent = false;  // no background box
  bool shadow = false;       // black copy one pixel right and down
  bool smoothed = false;     // drawn at twice the size and reduced, line by line
  int positionKind = 0;
  int x = 0;
  int y = 0;
  int style = 0;       // LabelStyle bits
  int fontSize = -1;   // points; −1 = 20
  QString fontName;    // empty = "Verdana"

  // The label fields of an item; the caption and font name are Windows-1252.
  static LabelText fromItem(const package::TSaverItem& item);
};

// The sizes the placement depends on. measureLabel asks the font; tests give
// their own to check the placement exactly.
struct LabelMetrics {
  QSize text;                        // the rectangle of all lines
  int lineHeight = 0;                // the height of "A"
  int spaceWidth = 0;                // the width of one space
  std::vector<QSize> smoothedLines;  // per line, its smoothed extent (smoothed labels only)
};

// The label's font: the name ("Verdana" when empty), the size in points
// (20 for −1 and anything below 1, at most kMaxLabelFontSize) as pixels at
// 96 dots per inch, the style bits, greyscale antialiasing.
QFont labelFont(const LabelText& label);
int labelPixelSize(int fontSize);
QStringList labelLines(const QString& text);
LabelMetrics measureLabel(const LabelText& label);

// The rectangle DrawLabelText returns on a target of `target` size: the text
// placed by its position kind and offsets; a smoothed label is one space
// wider, one line height taller per line and at least each smoothed line's
// width plus two spaces wide.
QRect labelRect(const LabelText& label, QSize target, const LabelMetrics& metrics);

// Draws the label onto `target`: the background box (the text rectangle
// grown by 5 pixels on every side) unless transparent, the shadow, then the
// text, opaque. Returns labelRect. Only the part inside the target costs
// anything, whatever the size and place of the text.
QRect DrawLabelText(QImage& target, const LabelText& label);
QRect DrawLabelText(QImage& target, const LabelText& label, const LabelMetrics& metrics);

}  // namespace slideshow
