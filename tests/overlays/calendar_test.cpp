#include "fake_provider.h"
#include "overlay_animation_calendar.h"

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
  QDateTime now{QDate(2026, 3, 14), QTime(23, 59, 59)};
  QLocale locale{QLocale::German, QLocale::Germany};

  void addBackground(QSize size = QSize(700, 700)) {
    provider.setPicture("o:cld:bg", filled(size, 0xFF103050));
    provider.setInteger("o:cld:aspect", 100000000);
    provider.setInteger("o:cld:dates", 30);
    provider.setInteger("o:cld:datec", 0x00FFFFFF);
  }
  std::unique_ptr<TOverlayAnimationCalendar> makeCalendar() {
    return std::make_unique<TOverlayAnimationCalendar>(&provider, [this] { return now; }, random, locale);
  }
};

}  // namespace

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
  EXPECT_EQ(calendar->columnPitch(), 44);
  EXPECT_EQ(calendar->rowPitch(), 38);
  EXPECT_EQ(calendar->Date.size, 15);
  EXPECT_EQ(calendar->OutDate.size, 12);
  EXPECT_EQ(calendar->Margins.left, 4);
}

TEST_F(CalendarFixture, BadAspectsAndSizesNeverCrash) {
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
      EXPECT_EQ(calendar->drawnRect().size(), QSize(120, 100));
    }
  }
}

TEST_F(CalendarFixture, TodayIsBoldAndInItsColour) {
  addBackground();
  provider.setInteger("o:cld:todaynamec", 0x000000FF);  // stored red
  auto calendar = makeCalendar();
  EXPECT_EQ(calendar->TodayColor, 0x00FF0000u);
  EXPECT_EQ(calendar->Date.colour, 0x00FFFFFFu);
  // 14 March 2026, a Saturday, Monday-first: the grid starts on 23 February,
  // so the 14th is in row 2 (r = 0), column 5 (c = 2).
  const QImage sheet = calendar->Sheet.Bitmap.convertToFormat(QImage::Format_ARGB32);
  const QRect cell(350 + 2 * 87 - 30, 350 - 20, 60, 40);
  int red = 0, white = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) {
      const QRgb pixel = sheet.pixel(x, y);
      if (qAlpha(pixel) > 200 && qRed(pixel) > 200 && qGreen(pixel) < 60) ++red;
      if (qAlpha(pixel) > 200 && qGreen(pixel) > 200) ++white;
    }
  }
  EXPECT_GT(red, 20);
  EXPECT_EQ(white, 0);
}

TEST_F(CalendarFixture, RendersAgainAfterMidnight) {
  addBackground();
  auto calendar = makeCalendar();
  EXPECT_EQ(calendar->renders(), 1);
  QImage frame = filled({800, 800}, 0xFF000000);
  calendar->Draw(frame, false, 1, 0);
  EXPECT_EQ(calendar->renders(), 1);
  EXPECT_EQ(calendar->msUntilChange(now), 1000);
  now = now.addSecs(1);
  calendar->Draw(frame, false, 1, 1000);
  EXPECT_EQ(calendar->renders(), 2);
  EXPECT_EQ(calendar->NextRender, QDateTime(QDate(2026, 3, 16), QTime(0, 0)));
}

TEST_F(CalendarFixture, ARandomCalendarAvoidsTheClocksCode) {
  addBackground(QSize(100, 100));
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
  EXPECT_EQ(calendar->drawnRect(), QRect(1024 - 100 - 10 - 6, 768 - 80 - 10 - 4, 100, 80));
}
