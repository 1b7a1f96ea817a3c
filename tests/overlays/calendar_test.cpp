#include "fake_provider.h"
#include "overlay_animation_calendar.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using overlays::CalendarCell;
using overlays::TOverlayAnimationCalendar;

namespace {

QImage filled(QSize size, QRgb colour) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

struct CalendarFixture : ::testing::Test {
  FakeProvider provider;
  platform::Random random{3};
  // One second before midnight, so a test reaches the next day by adding a single second.
  QDateTime now{QDate(2026, 3, 14), QTime(23, 59, 59)};
  QLocale locale{QLocale::German, QLocale::Germany};

  void addBackground(QSize size = QSize(700, 700)) {
    provider.setPicture("o:cld:bg", filled(size, 0xFF103050));
    // This aspect is a scale of one: half of it turns a date size of 30 into 15.
    provider.setInteger("o:cld:aspect", 100000000);
    provider.setInteger("o:cld:dates", 30);
    provider.setInteger("o:cld:datec", 0x00FFFFFF);
  }
  // The locale in force at this call decides the first column, whereas now is read again through
  // the function each time.
  std::unique_ptr<TOverlayAnimationCalendar> makeCalendar() {
    return std::make_unique<TOverlayAnimationCalendar>(&provider, [this] { return now; }, random, locale);
  }
};

}  // namespace

// The grid steps back to the first column's weekday before the 1st, by a full week if the 1st is
// on it already. 1 June 2026 is a Monday, so a Monday-first grid begins on 25 May, and the first
// cell is still outside the month.
TEST(MonthGrid, StartsAWeekEarlyWhenTheFirstIsInTheFirstColumn) {
  struct Case {
    QDate today;
    bool sundayFirst;
    QDate firstCell;
  } cases[] = {
      {QDate(2026, 6, 10), false, QDate(2026, 5, 25)},  // 1 June 2026 is a Monday
      {QDate(2026, 2, 10), true, QDate(2026, 1, 25)},   // 1 February 2026 is a Sunday
      {QDate(2026, 2, 10), false, QDate(2026, 1, 26)},
      {QDate(2026, 3, 14), true, QDate(2026, 2, 22)},   // 1 March 2026 is a Sunday
  };
  for (const Case& c : cases) {
    const std::vector<CalendarCell> cells = overlays::monthGrid(c.today, c.sundayFirst);
    // Six rows of seven days, whatever the month's length.
    ASSERT_EQ(cells.size(), 42u);
    EXPECT_EQ(cells.front().date, c.firstCell) << c.today.toString().toStdString();
    EXPECT_EQ(cells.front().kind, CalendarCell::Kind::Outside);
  }
}

TEST(MonthGrid, OnlyTheMonthsOwnDayIsToday) {
  // 28 February shows in the first row as well, outside the month.
  const std::vector<CalendarCell> cells = overlays::monthGrid(QDate(2026, 3, 28), false);
  int todays = 0;
  for (const CalendarCell& cell : cells) {
    if (cell.today) {
      ++todays;
      EXPECT_EQ(cell.date, QDate(2026, 3, 28));
    }
    if (cell.date.month() != 3) {
      EXPECT_EQ(cell.kind, CalendarCell::Kind::Outside);
    }
  }
  EXPECT_EQ(todays, 1);
  // Monday-first: Sundays are the last column.
  EXPECT_EQ(cells[6 + 7].kind, CalendarCell::Kind::SundayDate);
  EXPECT_EQ(cells[6 + 7].date.dayOfWeek(), 7);
  const std::vector<CalendarCell> sundayFirst = overlays::monthGrid(QDate(2026, 3, 28), true);
  EXPECT_EQ(sundayFirst[7].kind, CalendarCell::Kind::SundayDate);
  EXPECT_EQ(sundayFirst[7].date.dayOfWeek(), 7);
}

// Only a week starting on Sunday gives a Sunday-first grid; a Saturday start falls back to Monday
// first.
TEST_F(CalendarFixture, TheLocaleDecidesTheFirstColumn) {
  addBackground();
  struct Case {
    QLocale locale;
    bool sundayFirst;
  } cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), true},
      {QLocale(QLocale::German, QLocale::Germany), false},
      {QLocale(QLocale::Arabic, QLocale::Egypt), false},  // the week starts on Saturday there
  };
  for (const Case& c : cases) {
    locale = c.locale;
    EXPECT_EQ(makeCalendar()->sundayFirst(), c.sundayFirst) << c.locale.name().toStdString();
  }
}

TEST_F(CalendarFixture, AspectScalesPitchesSizesAndMarginsRoundingHalvesToEven) {
  addBackground();
  provider.setInteger("o:cld:aspect", 50000000);
  provider.setInteger("o:cld:dates", 30);
  provider.setInteger("o:cld:outdates", 25);  // 12.5 goes to 12
  provider.setInteger("o:cld:marginleft", 7);  // 3.5 goes to 4
  auto calendar = makeCalendar();
  // The full pitch is 87, and its half, 43.5, goes to the even 44.
  EXPECT_EQ(calendar->columnPitch(), 44);
  EXPECT_EQ(calendar->rowPitch(), 38);
  EXPECT_EQ(calendar->Date.size, 15);
  EXPECT_EQ(calendar->OutDate.size, 12);
  EXPECT_EQ(calendar->Margins.left, 4);
}

TEST_F(CalendarFixture, BadAspectsAndSizesNeverCrash) {
  // A zero, a negative and a huge scale, each paired with a vanishing and an enormous text size.
  for (int32_t aspect : {0, -100000000, INT32_MAX}) {
    for (int32_t size : {0, 100000}) {
      addBackground(QSize(120, 100));
      provider.setInteger("o:cld:aspect", aspect);
      provider.setInteger("o:cld:dates", size);
      provider.setInteger("o:cld:months", size);
      provider.data.insert("o:cld:font", "No Such Font At All");
      auto calendar = makeCalendar();
      ASSERT_TRUE(calendar->Initialized());
      QImage frame = filled({300, 200}, 0xFF000000);
      calendar->Draw(frame, false, 1, 0);
      // The aspect scales the layout but not the background picture, so the drawn size stays that
      // of the picture.
      EXPECT_EQ(calendar->drawnRect().size(), QSize(120, 100));
    }
  }
}

TEST_F(CalendarFixture, TodayIsBoldAndInItsColour) {
  addBackground();
  provider.setInteger("o:cld:todaynamec", 0x000000FF);  // stored red
  auto calendar = makeCalendar();
  // Stored colours carry red in the lowest byte, while the drawn ones carry it in the third, so
  // the two are swapped on reading.
  EXPECT_EQ(calendar->TodayColor, 0x00FF0000u);
  EXPECT_EQ(calendar->Date.colour, 0x00FFFFFFu);
  // 14 March 2026, a Saturday, Monday-first: the grid starts on 23 February,
  // so the 14th is in row 2 (r = 0), column 5 (c = 2).
  const QImage sheet = calendar->Sheet.Bitmap.convertToFormat(QImage::Format_ARGB32);
  // The cell's centre is two column pitches right of the sheet's middle, at 350 + 2 · 87 = 524.
  // The 60-pixel box is narrower than a pitch, which keeps it off the centres of the neighbouring
  // dates.
  const QRect cell(350 + 2 * 87 - 30, 350 - 20, 60, 40);
  int red = 0, white = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) {
      const QRgb pixel = sheet.pixel(x, y);
      // The thresholds leave out the blended edges of the digits, and the dark background matches
      // neither test.
      if (qAlpha(pixel) > 200 && qRed(pixel) > 200 && qGreen(pixel) < 60) ++red;
      if (qAlpha(pixel) > 200 && qGreen(pixel) > 200) ++white;
    }
  }
  EXPECT_GT(red, 20);
  // No white at all: today's number is drawn in its own colour instead of the ordinary date
  // colour, not on top of it.
  EXPECT_EQ(white, 0);
}

TEST_F(CalendarFixture, RendersAgainAfterMidnight) {
  addBackground();
  auto calendar = makeCalendar();
  EXPECT_EQ(calendar->renders(), 1);
  QImage frame = filled({800, 800}, 0xFF000000);
  calendar->Draw(frame, false, 1, 0);
  // The sheet from construction is still valid, so the first Draw does not render.
  EXPECT_EQ(calendar->renders(), 1);
  EXPECT_EQ(calendar->msUntilChange(now), 1000);
  now = now.addSecs(1);
  calendar->Draw(frame, false, 1, 1000);
  EXPECT_EQ(calendar->renders(), 2);
  // At 00:00 on the 15th the new sheet holds for the whole day, so the next one is due at the
  // following midnight.
  EXPECT_EQ(calendar->NextRender, QDateTime(QDate(2026, 3, 16), QTime(0, 0)));
}

TEST_F(CalendarFixture, ARandomCalendarAvoidsTheClocksCode) {
  addBackground(QSize(100, 100));
  // Code 7 asks for a random place, chosen anew in the rounds below while the clock's code stays
  // excluded.
  provider.setInteger("o:cld:position", 7);
  provider.SetValue("ClockPos", "1");
  auto calendar = makeCalendar();
  QImage frame = filled({400, 400}, 0xFF000000);
  for (int i = 0; i < 100; ++i) {
    calendar->Notify(false);
    calendar->Draw(frame, false, 1, 0);
    EXPECT_NE(calendar->Position, 1);
    EXPECT_EQ(provider.GetValue("CalendPos"), QString::number(calendar->Position));
  }
}

TEST_F(CalendarFixture, MarginsShrinkThePlacementArea) {
  addBackground(QSize(100, 80));
  provider.setInteger("o:cld:position", 5);
  provider.setInteger("o:cld:spacing", 10);
  provider.setInteger("o:cld:marginright", 6);
  provider.setInteger("o:cld:marginbottom", 4);
  auto calendar = makeCalendar();
  QImage frame = filled({1024, 768}, 0xFF000000);
  calendar->Draw(frame, false, 1, 0);
  // The right and bottom margins are taken off in addition to the spacing, which puts the corner
  // at 908, 674.
  EXPECT_EQ(calendar->drawnRect(), QRect(1024 - 100 - 10 - 6, 768 - 80 - 10 - 4, 100, 80));
}

namespace {

// The rectangle of the sheet's pixels inside `area` whose alpha is at least
// half and whose colour `pick` accepts.
template <typename Pick>
QRect inkOf(const QImage& sheet, const QRect& area, Pick pick) {
  const QImage image = sheet.convertToFormat(QImage::Format_ARGB32);
  QRect ink;
  for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y) {
    for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qAlpha(pixel) >= 128 && pick(pixel)) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

bool anyColour(QRgb) { return true; }

// The default font at the em whose cell (ascent + descent) is `cell` pixels,
// found the slow way.
QFont fontWithCell(int cell, bool bold) {
  QFont font(QStringLiteral("Verdana"));
  font.setBold(bold);
  for (int pixels = 1; pixels <= cell; ++pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).height() >= cell) break;
  }
  return font;
}

}  // namespace

TEST(CalendarFont, SystemFontSizesAsPixels) {
  // Day numbers go through the font size that stands for their cell height,
  // so a height whose three quarters end in a half is a pixel off.
  struct Case {
    int cellHeight;
    int fontSize;
    int pixels;
    bool cell;
  } cases[] = {
      {60, -45, 60, true},
      {30, -22, 29, true},  // −22.5 goes to −22
      {26, -20, 27, true},  // −19.5 goes to −20
      {20, -15, 20, true},
      {1, -1, 27, false},   // −1 is the default 20 points
      {0, 0, 0, false},
      {-20, 15, 20, false},  // a positive font size is in points
  };
  for (const Case& c : cases) {
    EXPECT_EQ(overlays::CalendarFont::cellFontSize(c.cellHeight), c.fontSize) << c.cellHeight;
    const overlays::CalendarFont::Pixels pixels = overlays::CalendarFont::pixelsOf(c.fontSize);
    EXPECT_EQ(pixels.pixels, c.pixels) << c.cellHeight;
    EXPECT_EQ(pixels.cell, c.cell) << c.cellHeight;
  }
}

TEST(CalendarFont, ANegativeSizeIsTheCellHeight) {
  overlays::CalendarFont fonts{QString()};
  for (const bool bold : {false, true}) {
    for (const int cell : {11, 20, 29, 60, 100}) {
      const std::optional<QFont> font = fonts.font(-(cell * 3 / 4), bold, 1000);
      ASSERT_TRUE(font.has_value());
      const int wanted = overlays::CalendarFont::pixelsOf(-(cell * 3 / 4)).pixels;
      const QFontMetrics metrics(*font);
      EXPECT_EQ(metrics.height(), metrics.ascent() + metrics.descent());
      // The em is smaller than the cell, and no em a pixel either side
      // comes nearer to the wanted cell.
      EXPECT_LT(font->pixelSize(), wanted) << cell;
      for (const int step : {-1, 1}) {
        QFont neighbour = *font;
        neighbour.setPixelSize(font->pixelSize() + step);
        EXPECT_LE(std::abs(metrics.height() - wanted), std::abs(QFontMetrics(neighbour).height() - wanted))
            << cell << (bold ? " bold" : "");
      }
    }
  }
  EXPECT_FALSE(fonts.font(0, false, 1000).has_value());
  // No cell is taller than the limit.
  EXPECT_LE(QFontMetrics(*fonts.font(-300, false, 50)).height(), 51);
}

TEST(CalendarTitle, TheMonthIsNamedOnItsOwn) {
  struct Case {
    QLocale::Language language;
    QLocale::Territory territory;
    QDate date;
    const char* title;
  } cases[] = {
      {QLocale::Russian, QLocale::Russia, QDate(2027, 1, 15), "январь 2027"},
      {QLocale::Russian, QLocale::Russia, QDate(2027, 5, 14), "май 2027"},
      {QLocale::Polish, QLocale::Poland, QDate(2027, 1, 15), "styczeń 2027"},
      {QLocale::Czech, QLocale::CzechRepublic, QDate(2027, 1, 15), "leden 2027"},
      {QLocale::German, QLocale::Germany, QDate(2026, 3, 14), "März 2026"},
      {QLocale::English, QLocale::UnitedStates, QDate(2026, 12, 1), "December 2026"},
  };
  for (const Case& c : cases) {
    const QLocale locale(c.language, c.territory);
    EXPECT_EQ(overlays::calendarTitle(c.date, locale).toStdString(), c.title) << locale.name().toStdString();
  }
}

TEST_F(CalendarFixture, DayNumbersAreAsTallAsTheirCellHeight) {
  addBackground();
  provider.setInteger("o:cld:dates", 60);
  provider.setInteger("o:cld:todaynamec", 0x000000FF);  // stored red
  auto calendar = makeCalendar();
  // Today, the 14th, lies at (350 + 2 · 87, 350); its neighbours are white.
  const QRect ink = inkOf(calendar->Sheet.Bitmap, QRect(350 + 2 * 87 - 43, 350 - 38, 87, 77),
                          [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 100; });
  ASSERT_FALSE(ink.isEmpty());
  const QFont font = fontWithCell(60, true);
  ASSERT_EQ(QFontMetrics(font).height(), 60);
  const int wanted = QFontMetrics(font).tightBoundingRect(QStringLiteral("14")).height();
  EXPECT_NEAR(ink.height(), wanted, 2);
  // Drawn with 60 as its em the number would be a sixth taller.
  QFont em = font;
  em.setPixelSize(60);
  EXPECT_GT(QFontMetrics(em).tightBoundingRect(QStringLiteral("14")).height(), wanted + 4);
  // Centred in its cell.
  EXPECT_NEAR(ink.center().y(), 350, 3);
}

TEST_F(CalendarFixture, ATitleSizeOfMinusOneIsTwentyPoints) {
  addBackground();
  provider.setInteger("o:cld:dates", 0);
  provider.setInteger("o:cld:monthc", 0x00FFFFFF);
  // The title's centre lies at (350, 350 − 330).
  const QRect band(0, 0, 700, 45);
  const auto sheetWithTitle = [&](int size) {
    provider.setInteger("o:cld:months", size);
    return makeCalendar()->Sheet.Bitmap.copy(band);
  };
  const QImage minusOne = sheetWithTitle(-1);
  const QImage twenty = sheetWithTitle(20);
  const QRect ink = inkOf(minusOne, minusOne.rect(), anyColour);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_TRUE(minusOne == twenty) << "a title of size -1 differs from one of 20 points";
  EXPECT_NEAR(ink.center().x(), 350, 3);
  EXPECT_TRUE(inkOf(sheetWithTitle(0), band, anyColour).isEmpty());
}

TEST_F(CalendarFixture, TheTitleShowsTheMonthAsAHeadingNamesIt) {
  // In May a Russian heading reads "май", as a Bulgarian one does; a date's
  // "мая" would differ.
  addBackground();
  provider.setInteger("o:cld:dates", 0);
  provider.setInteger("o:cld:months", 20);
  provider.setInteger("o:cld:monthc", 0x00FFFFFF);
  now = QDateTime(QDate(2027, 5, 14), QTime(12, 0));
  const QRect band(0, 0, 700, 45);
  locale = QLocale(QLocale::Russian, QLocale::Russia);
  const QImage russian = makeCalendar()->Sheet.Bitmap.copy(band);
  locale = QLocale(QLocale::Bulgarian, QLocale::Bulgaria);
  const QImage bulgarian = makeCalendar()->Sheet.Bitmap.copy(band);
  ASSERT_FALSE(inkOf(russian, russian.rect(), anyColour).isEmpty());
  EXPECT_TRUE(russian == bulgarian) << "the Russian heading differs from the Bulgarian one";
}
