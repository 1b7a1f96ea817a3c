/*
 * Checks the news band in two stages. layoutNewsBand works out padding, text size and box from a
 * frame, a margin and a callback that measures the text at a given width, so its tests need no
 * real font. NewsBand turns a headline into escaped markup and renders it into two overlays, one
 * for the box and one for the text, which must share the same bounds.
 */
#include "news_band.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using feeds::layoutNewsBand;
using feeds::NewsBand;
using feeds::NewsBandBox;
using feeds::NewsBandSettings;
using feeds::TRssItem;

TEST(NewsBandLayout, AWideHeadlineIsCutTowardFiveToTwo) {
  // A headline 1000 × 20 wide at full width: d = 1000 / √20 → 224.
  std::vector<int> widths;
  // Stands in for word wrap: 20 pixels a line and as many lines as 1000 pixels of text need,
  // rounded up. At width 224 that is (1000 + 223) / 224 = 5 lines, or 100 pixels.
  const auto measure = [&widths](int width) {
    widths.push_back(width);
    return width >= 1000 ? QSize(1000, 20) : QSize(width, 20 * ((1000 + width - 1) / width));
  };
  const NewsBandBox b = layoutNewsBand(QSize(1920, 1080), 10, 4, measure);
  EXPECT_EQ(b.pad, 11);
  // The left and top start at margin 10 + pad 11 = 21. The right padding is 7, so the last column
  // is 1919 - 10 - 7 = 1902; the last row is 1079 - 10 - 11 = 1058.
  EXPECT_EQ(b.available, QRect(QPoint(21, 21), QPoint(1902, 1058)));
  // The text is measured first at full width and then once more at the narrower width.
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_EQ(widths[1], 224);
  EXPECT_TRUE(b.cut);
  EXPECT_EQ(b.textWidth, 224);
  EXPECT_EQ(b.textHeight, 100);  // five lines
  EXPECT_EQ(b.box, QSize(224 + 11 + 7, 100 + 22));
}

// The narrow measurement of 5000 cannot fit a frame 300 high, so the cut is given up. The text
// height is then the available height, not the 20 that was measured.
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
  // Two margins of 10 use up all 20 pixels.
  EXPECT_TRUE(layoutNewsBand(QSize(20, 20), 10, 3, [](int w) { return QSize(w, 10); }).box.isEmpty());
}

TRssItem headline(const QString& title, const QString& description) {
  TRssItem item;
  item.Title = title;
  item.Description = description;
  return item;
}

TEST(NewsBand, FeedTextIsEscapedBeforeTheBandsMarkup) {
  const QString markup = NewsBand::markupFor(headline(QStringLiteral(" <i>T</i> "), QStringLiteral("<img src=\"file:///etc/passwd\"> &amp;")));
  // The title is trimmed, and an entity already in the text is escaped again, so the reader sees
  // the literal &amp; as the document check below confirms.
  EXPECT_EQ(markup, QStringLiteral("<b><big>&lt;i&gt;T&lt;/i&gt;</big></b><br />&lt;img src=&quot;file:///etc/passwd&quot;&gt; &amp;amp;"));
  QTextDocument doc;
  doc.setHtml(markup);
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("<i>T</i>\n<img src=\"file:///etc/passwd\"> &amp;"));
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
  // Position plus size is the edge just past the box: 640 - 10 = 630 and 480 - 10 = 470.
  EXPECT_EQ(background.X + background.Width(), 630);
  EXPECT_EQ(background.Y + background.Height(), 470);
  EXPECT_EQ(text.GetBounds(), background.GetBounds());
  EXPECT_EQ(background.Bitmap.convertToFormat(QImage::Format_ARGB32).pixelColor(0, 0).alpha(), 127);
  // Some of the text is drawn in the band's red.
  const QImage drawn = text.Bitmap.convertToFormat(QImage::Format_ARGB32);
  // Counting only opaque, strongly red pixels leaves out the blended edges of the letters.
  int red = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x)
      if (qAlpha(drawn.pixel(x, y)) == 255 && qRed(drawn.pixel(x, y)) > 200 && qGreen(drawn.pixel(x, y)) < 60) ++red;
  EXPECT_GT(red, 10);

  // With boxClear the background overlay still has its size and place but is fully transparent;
  // position 0 centres it.
  settings.boxClear = true;
  settings.position = 0;
  ASSERT_TRUE(NewsBand(settings).render(headline(QStringLiteral("T"), QString()), QSize(640, 480), background, text));
  EXPECT_EQ(background.Bitmap.convertToFormat(QImage::Format_ARGB32).pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(background.X, (640 - background.Width()) / 2);
  EXPECT_EQ(background.Y, (480 - background.Height()) / 2);

  // A font far too large for the frame draws nothing rather than a band past its edges.
  settings.fontSize = 100000;
  // Both outcomes are accepted: render declines, or the band lies wholly inside the frame.
  if (NewsBand(settings).render(headline(QStringLiteral("T"), QStringLiteral("x")), QSize(640, 480), background, text)) {
    EXPECT_TRUE(QRect(0, 0, 640, 480).contains(background.GetBounds()));
  }
}

TEST(NewsBand, AnEmptyHeadlineLeavesTheHoldersAlone) {
  slideshow::TBitmapOverlay background;
  slideshow::TBitmapOverlay text;
  // A 3 × 3 picture at (1, 1) marks the holder, so any change made by a render that returns false
  // would show.
  background.assign(QImage(QSize(3, 3), QImage::Format_ARGB32), 1, 1);
  EXPECT_FALSE(NewsBand(NewsBandSettings{}).render(headline(QStringLiteral("  "), QString()), QSize(640, 480), background, text));
  EXPECT_EQ(background.GetBounds(), QRect(1, 1, 3, 3));
  EXPECT_TRUE(text.isEmpty());
}

}  // namespace
