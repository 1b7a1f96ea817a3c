/*
 * Tests the news band from its geometry up to its pixels. The layout tests pass layoutNewsBand a
 * made-up measuring function, so their numbers depend on no font. The others go through NewsBand
 * with real fonts: markupFor builds the text, lines() tells how it wraps, and render() fills two
 * overlays, one for the box and one for the text. Where fonts are involved the checks are about
 * whole words, edges and rough colour counts, since exact glyph sizes differ between machines.
 */
#include "news_band.h"

#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

using feeds::layoutNewsBand;
using feeds::NewsBand;
using feeds::NewsBandBox;
using feeds::NewsBandSettings;
using feeds::TRssItem;

TEST(NewsBandLayout, AWideHeadlineIsCutTowardFiveToTwo) {
  // A headline 1000 × 20 wide at full width: d = 1000 / √20 → 224.
  std::vector<int> widths;
  // Stands in for a text of 1000 × 20 pixels: below that width it wraps to 1000 / width lines,
  // rounded up, of 20 pixels each. The widths asked for are recorded.
  const auto measure = [&widths](int width) {
    widths.push_back(width);
    return width >= 1000 ? QSize(1000, 20) : QSize(width, 20 * ((1000 + width - 1) / width));
  };
  const NewsBandBox b = layoutNewsBand(QSize(1920, 1080), 10, 4, measure);
  // The fixed sides of the box: 11 on the left, and 11 - 4 = 7 on the right, where 4 is the third
  // argument.
  EXPECT_EQ(b.pad, 11);
  // Both corners are inclusive. Left and top are 10 + 11 = 21; the right edge is 1919 - 10 - 7 =
  // 1902 and the bottom 1079 - 10 - 11 = 1058.
  EXPECT_EQ(b.available, QRect(QPoint(21, 21), QPoint(1902, 1058)));
  // Two measurements are enough, one at full width and one at the cut. The ASSERT also guards the
  // access to widths[1].
  ASSERT_EQ(widths.size(), 2u);
  // The area is 1000 × 20 = 20000. A box of that area with sides five to two is √(20000 × 2.5) =
  // 223.6 wide, rounded to 224.
  EXPECT_EQ(widths[1], 224);
  EXPECT_TRUE(b.cut);
  EXPECT_EQ(b.textWidth, 224);
  EXPECT_EQ(b.textHeight, 100);  // five lines
  EXPECT_EQ(b.box, QSize(224 + 11 + 7, 100 + 22));
}

// At the cut width the text would be 5000 high, far more than the frame. The layout then returns
// to the full width and takes the whole available height, not the 20 pixels that the text measures
// there.
TEST(NewsBandLayout, TooTallWhenCutUsesTheFullWidthAndTheAvailableHeight) {
  const auto measure = [](int width) { return width >= 1000 ? QSize(1000, 20) : QSize(width, 5000); };
  const NewsBandBox b = layoutNewsBand(QSize(1920, 300), 0, 3, measure);
  EXPECT_FALSE(b.cut);
  EXPECT_EQ(b.textWidth, b.available.width());
  EXPECT_EQ(b.textHeight, b.available.height());
  EXPECT_EQ(b.box.height(), b.available.height() + 2 * b.pad);
}

TEST(NewsBandLayout, NoTextOrNoRoomGivesNoBox) {
  EXPECT_TRUE(layoutNewsBand(QSize(800, 600), 0, 3, [](int) { return QSize(0, 0); }).box.isEmpty());
  // A margin of 10 on both sides uses up the whole 20 pixel frame. The result is an empty box, not
  // one of negative size.
  EXPECT_TRUE(layoutNewsBand(QSize(20, 20), 10, 3, [](int w) { return QSize(w, 10); }).box.isEmpty());
}

// The remaining fields keep their defaults; these tests set just the two texts.
TRssItem headline(const QString& title, const QString& description) {
  TRssItem item;
  item.Title = title;
  item.Description = description;
  return item;
}

TEST(NewsBand, OnlyTheAllowListOfFeedMarkupIsDrawnAsMarkup) {
  const QString markup = NewsBand::markupFor(headline(QStringLiteral(" <i>T</i> "), QStringLiteral("<img src=\"file:///etc/passwd\"> &amp;")));
  // The title is trimmed and wrapped in b and big, and a line break separates it from the
  // description.
  EXPECT_EQ(markup, QStringLiteral("<b><big><i>T</i></big></b><br />&lt;img src=&quot;file:///etc/passwd&quot;&gt; &amp;"));
  QTextDocument doc;
  doc.setHtml(markup);
  // Reads the markup back through Qt's own rich text engine, so the escaping is checked by what a
  // viewer would see and not just as a string.
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("T\n<img src=\"file:///etc/passwd\"> &"));
}

// The band's lines joined, each line trimmed.
QString joined(const QStringList& lines) {
  // The bar marks where one line ends. Callers remove it to rebuild a broken word or turn it into
  // a blank to rebuild a sentence.
  QStringList trimmed;
  for (const QString& line : lines) trimmed += line.trimmed();
  return trimmed.join(QLatin1Char('|'));
}

// The headline is set in a large bold face, so a single title word can be wider than the cut that
// the layout prefers. The frame has to win such a conflict by widening, not by splitting the word.
TEST(NewsBand, WrapsAtWordsAndBreaksOnlyAWordWiderThanTheBand) {
  NewsBandSettings settings;
  settings.fontSize = 12;
  const NewsBand band(settings);
  const struct {
    const char* title;
    const char* description;
    QSize frame;
  } cases[] = {
      // One long title word: the cut toward five to two is narrower than it.
      {"Comparisons", "", QSize(640, 480)},
      {"Comparisons", "Rates: 3 &lt; 4 and rising <b>again</b> today, <a href=\"http://x\">said</a> the bank", QSize(640, 480)},
      {"Extraordinarily", "Counterrevolutionaries sometimes write notably long words", QSize(1920, 1080)},
  };
  for (const auto& c : cases) {
    const TRssItem item = headline(QString::fromUtf8(c.title), QString::fromUtf8(c.description));
    const QStringList lines = band.lines(item, c.frame);
    ASSERT_FALSE(lines.isEmpty()) << c.title;
    // The expected words are taken from the rendered markup, so "&lt;" is compared as the "<" that
    // is drawn and tags add no words.
    QTextDocument plain;
    plain.setHtml(NewsBand::markupFor(item));
    const QStringList words = plain.toPlainText().simplified().split(QLatin1Char(' '));
    for (const QString& line : lines)
      for (const QString& part : line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        EXPECT_TRUE(words.contains(part)) << "a word broken: " << part.toStdString() << " in " << joined(lines).toStdString();
  }
  // The lone "<" keeps the rest of its headline.
  EXPECT_EQ(joined(band.lines(headline(QStringLiteral("Rates: 3 &lt; 4 and rising"), QString()), QSize(640, 480)))
                .replace(QLatin1Char('|'), QLatin1Char(' '))
                .trimmed(),
            QStringLiteral("Rates: 3 < 4 and rising"));

  // A word wider than the band is broken, and nothing of it is lost.
  const QString longWord = QStringLiteral("Supercalifragilisticexpialidocious");
  const QStringList broken = band.lines(headline(QString(), longWord), QSize(160, 400));
  EXPECT_GT(broken.size(), 1);
  // With the line marks removed, the pieces must give the word back letter for letter, with no
  // hyphen added.
  EXPECT_EQ(joined(broken).remove(QLatin1Char('|')), longWord);
}

TEST(NewsBandLayout, ACutNarrowerThanAWordWidensToTheWord) {
  // 1000 × 20 wrapped; a word of 300 pixels never breaks below the band's width.
  const auto withWord = [](int word) {
    return [word](int width) {
      // A line can't be narrower than its longest word, so the reported width may exceed the width
      // asked for. That excess is how the layout learns that its cut is too narrow.
      const int lineWidth = std::max(width, word);
      return width >= 1000 ? QSize(1000, 20) : QSize(lineWidth, 20 * ((1000 + lineWidth - 1) / lineWidth));
    };
  };
  NewsBandBox b = layoutNewsBand(QSize(1920, 1080), 10, 4, withWord(300));
  EXPECT_TRUE(b.cut);
  // The cut asks for 224 and gets 300 back, so the box takes 300. The text then needs four lines,
  // 1000 / 300 rounded up, or 80 pixels.
  EXPECT_EQ(b.textWidth, 300);
  EXPECT_EQ(b.textHeight, 80);
  EXPECT_EQ(b.box, QSize(300 + 11 + 7, 80 + 22));
  // A word as wide as the band: the full width, as if never cut.
  b = layoutNewsBand(QSize(800, 1080), 10, 4, withWord(5000));
  // A word of 5000 pixels exceeds the whole band, so widening can't help and the full width is
  // used.
  EXPECT_FALSE(b.cut);
  EXPECT_EQ(b.textWidth, b.available.width());
  EXPECT_EQ(b.textHeight, 20);
}

int countPixels(const QImage& image, const std::function<bool(QRgb)>& is) {
  // One known format with straight alpha, so the predicate can compare colours and opacity
  // whatever format the overlay uses.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  int n = 0;
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x) n += is(argb.pixel(x, y)) ? 1 : 0;
  return n;
}

// The picture exists and could be loaded, so its absence from the band is a real result. The text
// is red and links are blue, which leaves green to the picture alone.
TEST(NewsBand, LinksAreBlueAndImagesAreNeverLoaded) {
  // A picture the feed names by a local address: the band shows its tag as text.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage green(60, 60, QImage::Format_RGB32);
  green.fill(qRgb(0, 255, 0));
  const QString picture = dir.filePath(QStringLiteral("green.png"));
  ASSERT_TRUE(green.save(picture));
  const QString url = QUrl::fromLocalFile(picture).toString();

  NewsBandSettings settings;
  settings.colour = qRgb(255, 0, 0);
  settings.fontSize = 12;
  settings.shadow = true;
  const NewsBand band(settings);
  // The one address is used three times: as image source, as paragraph background and as link
  // target.
  const TRssItem item = headline(QStringLiteral("Title"),
                                 QStringLiteral("<img src=\"%1\"><p style=\"background:url(%1)\">see <a href=\"%1\">this link here</a>")
                                     .arg(url));
  slideshow::TBitmapOverlay background;
  slideshow::TBitmapOverlay text;
  ASSERT_TRUE(band.render(item, QSize(640, 480), background, text));
  const auto opaque = [](QRgb p, int r, int g, int b) {
    // Asks for full opacity, which leaves out the blended edges of letters, and allows some
    // deviation in each channel.
    return qAlpha(p) == 255 && std::abs(qRed(p) - r) < 60 && std::abs(qGreen(p) - g) < 60 && std::abs(qBlue(p) - b) < 60;
  };
  EXPECT_GT(countPixels(text.Bitmap, [&](QRgb p) { return opaque(p, 0, 0, 255); }), 10) << "no blue link";
  EXPECT_GT(countPixels(text.Bitmap, [&](QRgb p) { return opaque(p, 255, 0, 0); }), 10) << "no red text";
  EXPECT_EQ(countPixels(text.Bitmap, [&](QRgb p) { return qGreen(p) > 200 && qRed(p) < 60; }), 0) << "the picture was drawn";
  const QString shown = joined(band.lines(item, QSize(640, 480)));
  // The long address is broken over several lines, so the marks are taken out before the search.
  // remove() changes its string, hence the copy: the failure message still shows the line ends.
  EXPECT_TRUE(QString(shown).remove(QLatin1Char('|')).contains(QStringLiteral("<img src=\"") + url)) << shown.toStdString();
}

TEST(NewsBand, DrawsTheBoxAtItsPlace) {
  NewsBandSettings settings;
  settings.position = 5;  // bottom right
  settings.margin = 10;
  settings.colour = qRgb(255, 0, 0);
  settings.fontSize = 12;
  slideshow::TBitmapOverlay background;
  slideshow::TBitmapOverlay text;
  ASSERT_TRUE(NewsBand(settings).render(headline(QStringLiteral("Title"), QStringLiteral("Some words of news")),
                                        QSize(640, 480), background, text));
  ASSERT_FALSE(background.isEmpty());
  // The margin is measured from the frame's edge: 640 - 10 = 630, and 480 - 10 = 470 below.
  EXPECT_EQ(background.X + background.Width(), 630);
  EXPECT_EQ(background.Y + background.Height(), 470);
  // Both overlays cover the same rectangle, so one can be laid over the other without an offset.
  EXPECT_EQ(text.GetBounds(), background.GetBounds());
  // The corner holds no text, so it shows the box alone, at half opacity.
  EXPECT_EQ(background.Bitmap.convertToFormat(QImage::Format_ARGB32).pixelColor(0, 0).alpha(), 127);
  // Some of the text is drawn in the band's red.
  const QImage drawn = text.Bitmap.convertToFormat(QImage::Format_ARGB32);
  int red = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x)
      if (qAlpha(drawn.pixel(x, y)) == 255 && qRed(drawn.pixel(x, y)) > 200 && qGreen(drawn.pixel(x, y)) < 60) ++red;
  EXPECT_GT(red, 10);

  settings.boxClear = true;
  settings.position = 0;
  ASSERT_TRUE(NewsBand(settings).render(headline(QStringLiteral("T"), QString()), QSize(640, 480), background, text));
  // A clear box is still produced with its full size and place, but is wholly transparent. The
  // overlays from the first render are passed in again and must be replaced.
  EXPECT_EQ(background.Bitmap.convertToFormat(QImage::Format_ARGB32).pixelColor(0, 0).alpha(), 0);
  // Position 0 centres the box on both axes, and the margin of 10 does not shift it.
  EXPECT_EQ(background.X, (640 - background.Width()) / 2);
  EXPECT_EQ(background.Y, (480 - background.Height()) / 2);

  // A font far too large for the frame draws nothing rather than a band past its edges.
  settings.fontSize = 100000;
  // Both outcomes are accepted, because the size of such a font depends on the machine: either
  // nothing is drawn, or the band lies inside the frame.
  if (NewsBand(settings).render(headline(QStringLiteral("T"), QStringLiteral("x")), QSize(640, 480), background, text)) {
    EXPECT_TRUE(QRect(0, 0, 640, 480).contains(background.GetBounds()));
  }
}

TEST(NewsBand, AnEmptyHeadlineLeavesTheHoldersAlone) {
  slideshow::TBitmapOverlay background;
  slideshow::TBitmapOverlay text;
  // A marker at a known place. Just its bounds are compared later, so its pixels need no fill.
  background.assign(QImage(QSize(3, 3), QImage::Format_ARGB32), 1, 1);
  // A title of blanks counts as empty. render() returns false and must leave both overlays as they
  // were, so the caller keeps what it was showing.
  EXPECT_FALSE(NewsBand(NewsBandSettings{}).render(headline(QStringLiteral("  "), QString()), QSize(640, 480), background, text));
  EXPECT_EQ(background.GetBounds(), QRect(1, 1, 3, 3));
  EXPECT_TRUE(text.isEmpty());
}

}  // namespace
