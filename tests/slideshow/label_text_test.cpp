/*
 * Checks how a label becomes pixels: its rectangle, background box, font, line splitting and
 * measured size, the drawing itself, and the reading of label fields from a package item.
 * Placement and box tests hand in made-up metrics, so their expected numbers do not depend on the
 * fonts installed, while the drawing tests measure with the real font first. Drawing is judged by
 * painting on a plain frame and looking at which pixels no longer have the frame's colour.
 */
#include "label_text.h"

#include "position_kind.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPainter>

#include <climits>
#include <functional>
#include <ostream>

using namespace slideshow;

namespace {

// These carry alpha 0xFF because changedArea compares raw 32-bit values, and a filled RGB32 frame
// stores that top byte too.
constexpr QRgb kGrey = 0xFF808080u;
constexpr QRgb kBlue = 0xFF0000FFu;
constexpr QRgb kWhite = 0xFFFFFFFFu;

QImage frame(QSize size = QSize(1024, 768), QRgb colour = kGrey) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Every pixel that differs from `background`, as one rectangle.
QRect changedArea(const QImage& image, QRgb background) {
  // Starts null, and uniting a null rectangle with a pixel gives just that pixel. An untouched
  // image therefore returns QRect(), which the tests compare against to say that nothing was
  // drawn.
  QRect area;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (line[x] != background) area |= QRect(x, y, 1, 1);
    }
  }
  return area;
}

// To check that a whole area has a property, callers ask for a pixel that lacks it and expect
// false.
bool anyPixel(const QImage& image, QRect area, const std::function<bool(QRgb)>& test) {
  // Clipping keeps pixel() within the image, since boxes may reach past the frame. An area wholly
  // outside becomes empty, the loops do not run and the answer is false.
  area &= image.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (test(image.pixel(x, y))) return true;
    }
  }
  return false;
}

LabelMetrics fixedMetrics(QSize text, int lineHeight = 20, int spaceWidth = 6, std::vector<QSize> lines = {}) {
  LabelMetrics metrics;
  metrics.text = text;
  metrics.lineHeight = lineHeight;
  metrics.spaceWidth = spaceWidth;
  metrics.smoothedLines = std::move(lines);
  return metrics;
}

// ---- Placement with given text sizes ----

struct RectCase {
  const char* name;
  int kind;
  int x;
  int y;
  bool smoothed;
  LabelMetrics metrics;
  QRect expected;
};

std::ostream& operator<<(std::ostream& out, const RectCase& c) { return out << c.name; }

class LabelRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(LabelRectTest, PlacesTheTextRectangle) {
  const RectCase& c = GetParam();
  LabelText label;
  label.text = QStringLiteral("text");
  label.positionKind = c.kind;
  label.x = c.x;
  label.y = c.y;
  label.smoothed = c.smoothed;
  EXPECT_EQ(labelRect(label, QSize(1024, 768), c.metrics), c.expected);
}

// In the centred case the offsets are added to the centred position: (1024 − 200) ÷ 2 + 50 = 462
// and (768 − 20) ÷ 2 + 50 = 424. Tests are named by index because GoogleTest allows only letters,
// digits and underscores in such names, and the case names have spaces.
INSTANTIATE_TEST_SUITE_P(
    Placement, LabelRectTest,
    ::testing::Values(
        RectCase{"center 50/50 of 200x20 on 1024x768", kCenter, 50, 50, false, fixedMetrics({200, 20}),
                 QRect(462, 424, 200, 20)},
        // The right edge 10 pixels from the frame's, the bottom 10 above its bottom.
        RectCase{"bottom-right 10/10", kBottomRight, 10, 10, false, fixedMetrics({200, 20}),
                 QRect(QPoint(1024 - 10 - 200, 768 - 10 - 20), QSize(200, 20))},
        // One space wider; a line height more per line; the second line's
        // smoothed width plus two spaces (210 + 12) is wider than 206.
        RectCase{"smoothed, two lines", kTopLeft, 10, 10, true,
                 fixedMetrics({200, 40}, 20, 6, {QSize(120, 20), QSize(210, 20)}), QRect(10, 10, 222, 80)},
        RectCase{"smoothed lines narrower than the text keep its width", kTopLeft, 0, 0, true,
                 fixedMetrics({200, 20}, 20, 6, {QSize(150, 20)}), QRect(0, 0, 206, 40)}),
    [](const auto& info) { return std::to_string(info.index); });

// ---- The background box ----

struct BoxCase {
  const char* name;
  int kind;
  int x;
  int y;
  bool transparent;
  bool smoothed;
};

std::ostream& operator<<(std::ostream& out, const BoxCase& c) { return out << c.name; }

class LabelBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(LabelBoxTest, FillsTheTextRectangleGrownByFivePixels) {
  const BoxCase& c = GetParam();
  LabelText label;  // no characters: only the box can show
  label.positionKind = c.kind;
  label.x = c.x;
  label.y = c.y;
  label.transparent = c.transparent;
  label.smoothed = c.smoothed;
  label.backColour = kBlue;
  // The single smoothed line is 1 pixel wide, so 1 + 2 × 6 = 13 stays below 200 + 6 and the
  // smoothed width is 206.
  const LabelMetrics metrics = fixedMetrics({200, 20}, 20, 6, {QSize(1, 20)});
  QImage image = frame();
  DrawLabelText(image, label, metrics);

  // The height stays 20 even when smoothed: the box does not take in the extra line height that
  // labelRect adds. For the smoothed case at 0/0 the grown box is 216 × 30 from (−5, −5), and the
  // part on the frame is 211 × 25.
  QRect text(placeByPositionKind(c.kind, QSize(200, 20), image.size(), c.x, c.y), QSize(200, 20));
  if (c.smoothed) text.setWidth(206);  // a smoothed text is one space wider
  const QRect box = text.adjusted(-5, -5, 5, 5);
  EXPECT_EQ(changedArea(image, kGrey), c.transparent ? QRect() : box & image.rect());
  if (!c.transparent) {
    // The changed area alone would also fit an outline or two opposite corners; this makes sure
    // that the box is filled throughout with the back colour.
    EXPECT_FALSE(anyPixel(image, box, [](QRgb p) { return p != kBlue; }));
  }
}

INSTANTIATE_TEST_SUITE_P(Box, LabelBoxTest,
                         ::testing::Values(BoxCase{"center 50/50", kCenter, 50, 50, false, false},
                                           BoxCase{"bottom-right 10/10", kBottomRight, 10, 10, false, false},
                                           BoxCase{"smoothed top-left 0/0", kTopLeft, 0, 0, false, true},
                                           BoxCase{"transparent draws no box", kCenter, 50, 50, true, false},
                                           BoxCase{"transparent smoothed", kTopLeft, 20, 20, true, true}),
                         [](const auto& info) { return std::to_string(info.index); });

// ---- The font ----

TEST(LabelFontTest, EmptyNameIsVerdanaAndSizeMinusOneIsTwentyPoints) {
  LabelText defaults;
  LabelText named;
  named.fontName = QStringLiteral("Verdana");
  named.fontSize = 20;
  const QFont font = labelFont(defaults);
  EXPECT_EQ(font.families().value(0), QStringLiteral("Verdana"));
  EXPECT_EQ(font.pixelSize(), 27);  // 20 points at 96 dots per inch
  EXPECT_EQ(font, labelFont(named));
  // Where Verdana is missing the stand-in draws.
  const QString drawn = QFontInfo(font).family();
  EXPECT_TRUE(drawn == QStringLiteral("Verdana") || drawn == QString::fromLatin1(kVerdanaStandIn)) << drawn.toStdString();

  // The same pixels, plain and smoothed.
  for (const bool smoothed : {false, true}) {
    defaults.text = named.text = QStringLiteral("Caption Ag");
    defaults.smoothed = named.smoothed = smoothed;
    QImage a = frame(QSize(300, 80)), b = frame(QSize(300, 80));
    EXPECT_EQ(DrawLabelText(a, defaults), DrawLabelText(b, named));
    EXPECT_EQ(a, b) << "smoothed " << smoothed;
  }
}

TEST(LabelFontTest, SizesAndStyleBits) {
  EXPECT_EQ(labelPixelSize(-1), 27);
  EXPECT_EQ(labelPixelSize(0), 27);
  // Points become pixels as (size × 96 + 36) ÷ 72, where the 36 is half the divisor and rounds to
  // nearest: 12 gives 1188 ÷ 72 = 16, 9 gives 900 ÷ 72 = 12.
  EXPECT_EQ(labelPixelSize(12), 16);
  EXPECT_EQ(labelPixelSize(9), 12);
  // The size is held at kMaxLabelFontSize before the multiplication, because INT_MAX × 96 does not
  // fit an int.
  EXPECT_EQ(labelPixelSize(INT_MAX), (kMaxLabelFontSize * 96 + 36) / 72);
  LabelText label;
  label.style = kLabelUnderline | kLabelBold | kLabelItalic | kLabelStrikeOut;
  const QFont all = labelFont(label);
  EXPECT_TRUE(all.underline() && all.bold() && all.italic() && all.strikeOut());
  label.style = kLabelBold;
  const QFont bold = labelFont(label);
  EXPECT_TRUE(bold.bold());
  EXPECT_FALSE(bold.underline() || bold.italic() || bold.strikeOut());
}

TEST(LabelFontTest, LinesEndAtAnyLineBreak) {
  // A carriage return followed by a line feed counts as one break; taken as two it would put an
  // empty line between the first two words.
  EXPECT_EQ(labelLines(QStringLiteral("one\r\ntwo\rthree\nfour")),
            (QStringList{"one", "two", "three", "four"}));
  EXPECT_EQ(labelLines(QStringLiteral("a\r\n\r\nb")), (QStringList{"a", "", "b"}));
  EXPECT_EQ(labelLines(QString()), QStringList{QString()});
}

// ---- Drawing real text ----

TEST(LabelMeasureTest, TwoLinesAreTwoLineHeightsTallAndAsWideAsTheLongerLine) {
  LabelText label;
  label.text = QStringLiteral("short\r\na longer line");
  const LabelMetrics two = measureLabel(label);
  label.text = QStringLiteral("a longer line");
  const LabelMetrics one = measureLabel(label);
  EXPECT_GT(one.lineHeight, 20);
  EXPECT_EQ(two.text, QSize(one.text.width(), 2 * one.lineHeight));
  EXPECT_TRUE(two.smoothedLines.empty());
  label.smoothed = true;
  const LabelMetrics smoothed = measureLabel(label);
  ASSERT_EQ(smoothed.smoothedLines.size(), 1u);
  // The line and one space, measured at twice the size, halved and rounded up by one.
  EXPECT_GE(smoothed.smoothedLines[0].width(), one.text.width() + one.spaceWidth);
  // Glyph advances at double size need not be exactly twice those at normal size, so a few pixels
  // above the sum are allowed.
  EXPECT_LE(smoothed.smoothedLines[0].width(), one.text.width() + one.spaceWidth + 3);
}

struct DrawCase {
  const char* name;
  bool smoothed;
  bool shadow;
};

std::ostream& operator<<(std::ostream& out, const DrawCase& c) { return out << c.name; }

class LabelDrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(LabelDrawTest, TextInItsColourInsideTheRectangleOnBothLines) {
  const DrawCase& c = GetParam();
  LabelText label;
  label.text = QStringLiteral("Mmmm\r\nWwww");
  label.fontColour = kWhite;
  // Without a box the changed pixels are text and shadow alone, so the containment check below
  // covers the shadow as well.
  label.transparent = true;
  label.smoothed = c.smoothed;
  label.shadow = c.shadow;
  label.positionKind = kCenter;
  QImage image = frame(QSize(400, 200));
  const LabelMetrics metrics = measureLabel(label);
  const QRect rect = DrawLabelText(image, label, metrics);
  EXPECT_EQ(rect, labelRect(label, image.size(), metrics));

  const QRect drawn = changedArea(image, kGrey);
  ASSERT_FALSE(drawn.isEmpty());
  EXPECT_TRUE(rect.contains(drawn)) << "drawn outside the returned rectangle";
  // Full-strength text on each line, in the font colour.
  const QRect text(rect.topLeft(), metrics.text);
  // The line bands come from the unsmoothed text size at the rectangle's top-left corner. A
  // smoothed rectangle is taller by one line height per line, and that extra part is left out of
  // the search.
  const QRect firstLine(text.left(), text.top(), text.width(), metrics.lineHeight);
  const QRect secondLine = firstLine.translated(0, metrics.lineHeight);
  const auto white = [](QRgb p) { return p == kWhite; };
  EXPECT_TRUE(anyPixel(image, firstLine, white));
  EXPECT_TRUE(anyPixel(image, secondLine, white));
  // White text only brightens grey; only the shadow darkens it.
  EXPECT_EQ(anyPixel(image, drawn, [](QRgb p) { return qRed(p) < 0x80; }), c.shadow);
  // Smoothed text has soft edges: partial coverage between grey and white.
  EXPECT_TRUE(anyPixel(image, drawn, [](QRgb p) { return qRed(p) > 0x90 && qRed(p) < 0xF0; }));
}

INSTANTIATE_TEST_SUITE_P(Draw, LabelDrawTest,
                         ::testing::Values(DrawCase{"plain", false, false}, DrawCase{"plain with shadow", false, true},
                                           DrawCase{"smoothed", true, false},
                                           DrawCase{"smoothed with shadow", true, true}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(LabelClipTest, FarOffOrHugeLabelsDrawOnlyWhatIsOnScreen) {
  LabelText label;
  label.text = QStringLiteral("far away");
  label.backColour = kBlue;
  for (const bool smoothed : {false, true}) {
    label.smoothed = smoothed;
    label.fontSize = INT_MAX;
    label.positionKind = kBottomRight;
    // With a right-anchored position the offset is subtracted from the frame width, and 64 −
    // INT_MIN does not fit an int.
    label.x = INT_MIN;  // off the right edge
    QImage image = frame(QSize(64, 48));
    DrawLabelText(image, label);
    EXPECT_EQ(changedArea(image, kGrey), QRect()) << smoothed;
    // The largest size on screen: only the visible part is drawn.
    label.x = label.y = 0;
    label.positionKind = kTopLeft;
    DrawLabelText(image, label);
    // The label has a box, and at this size its rectangle is larger than 64 × 48, so the change
    // reaches all four edges of the frame.
    EXPECT_EQ(changedArea(image, kGrey), image.rect()) << smoothed;
  }
}

TEST(LabelTextTest, FromItemReadsTheLabelFields) {
  package::TSaverItem item;
  // The byte E9 followed by a carriage return is not valid UTF-8, so the caption has to be read as
  // single-byte text to give é; its line break passes through unchanged.
  item.Caption = QByteArray("Caf\xE9\r\nline");
  item.FontName = "Tahoma";
  // Red is in the low byte here but in bits 16 to 23 of a QRgb, so the two outer colour bytes swap
  // places and alpha is set to FF: 0x000000FF becomes 0xFFFF0000.
  item.FontColor = 0x000000FF;       // red, as 0x00BBGGRR
  item.LabelBackColor = 0x00FF0000;  // blue
  item.LabelPosition = 4;
  item.LabelX = 7;
  item.LabelY = -3;
  item.FontSize = 14;
  item.FontStyle = kLabelItalic;
  item.LabelTransparent = 1;
  item.LabelAntialiased = 1;
  item.LabelShadow = 0;
  const LabelText label = LabelText::fromItem(item);
  EXPECT_EQ(label.text, QStringLiteral(u"Café\r\nline"));
  EXPECT_EQ(label.fontName, QStringLiteral("Tahoma"));
  EXPECT_EQ(label.fontColour, 0xFFFF0000u);
  EXPECT_EQ(label.backColour, 0xFF0000FFu);
  EXPECT_EQ(label.positionKind, 4);
  EXPECT_EQ(label.x, 7);
  EXPECT_EQ(label.y, -3);
  EXPECT_EQ(label.fontSize, 14);
  EXPECT_EQ(label.style, kLabelItalic);
  EXPECT_TRUE(label.transparent);
  EXPECT_TRUE(label.smoothed);
  EXPECT_FALSE(label.shadow);
}

}  // namespace
