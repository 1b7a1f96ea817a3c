#include "fake_provider.h"
#include "overlay_animation_analog_clock.h"
#include "overlay_placement.h"

#include <gtest/gtest.h>

#include <numbers>

using overlays::TOverlayAnimationAnalogClock;

namespace {

constexpr double kPi = std::numbers::pi;

// The value is written as it stands, alpha included, so 0 gives a fully transparent picture.
QImage filled(QSize size, QRgb colour) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// A hand pointing to 12 through the centre: a vertical bar from the centre up.
QImage handPicture(QSize size, QRgb colour) {
  QImage image = filled(size, 0);
  // At 40 × 40 this fills columns 19 to 21 of rows 2 to 20 and leaves the rest clear.
  for (int y = 2; y <= size.height() / 2; ++y) {
    for (int x = size.width() / 2 - 1; x <= size.width() / 2 + 1; ++x) image.setPixel(x, y, colour);
  }
  return image;
}

struct ClockFixture : ::testing::Test {
  FakeProvider provider;
  platform::Random random{7};
  QDateTime now{QDate(2026, 3, 14), QTime(3, 0, 0)};

  void addFace(QSize size = QSize(40, 40)) { provider.setPicture("o:clock:face", filled(size, 0xFF202020)); }
  // The clock keeps referring to this fixture's time, so it must not outlive the fixture.
  std::unique_ptr<TOverlayAnimationAnalogClock> makeClock() {
    return std::make_unique<TOverlayAnimationAnalogClock>(&provider, [this] { return now; }, random);
  }
};

}  // namespace

// Angles are in radians clockwise from 12, with one minute mark worth π/30. At 9:30:30 the hour
// hand stands at 9 · 5 = 45 marks plus 30 / 12 = 2.5; seconds move the minute hand but not the
// hour hand.
TEST(HandAngles, FollowTheLocalTime) {
  struct Case {
    QTime time;
    double hour, minute, second;
  } cases[] = {
      {QTime(3, 0, 0), kPi / 2, 0, 0},
      {QTime(9, 30, 30), (45 + 2.5) * kPi / 30, 30.5 * kPi / 30, kPi},
      {QTime(0, 0, 59), 0, 59.0 / 60 * kPi / 30, 59 * kPi / 30},
  };
  for (const Case& c : cases) {
    const overlays::HandAngles angles = overlays::handAngles(c.time);
    EXPECT_DOUBLE_EQ(angles.hour, c.hour) << c.time.toString().toStdString();
    EXPECT_DOUBLE_EQ(angles.minute, c.minute) << c.time.toString().toStdString();
    EXPECT_DOUBLE_EQ(angles.second, c.second) << c.time.toString().toStdString();
  }
}

// Code 5 is the bottom right corner: 1024 − 200 − 10 = 814 and 768 − 200 − 10 = 558. Centring
// divides by two and cuts towards zero, so (100 − 201) / 2 gives −50 and not −51.
TEST(PlaceByCode, PutsThePictureWhereTheCodeSays) {
  struct Case {
    int code;
    QSize frame, size;
    int spacing;
    QPoint expected;
  } cases[] = {
      {5, {1024, 768}, {200, 200}, 10, {814, 558}},
      {1, {1024, 768}, {200, 200}, 10, {10, 10}},
      {3, {1024, 768}, {201, 200}, 10, {411, 10}},
      {0, {100, 100}, {201, 301}, 0, {-50, -100}},  // larger than the frame: negative, truncated
      {9, {1024, 768}, {200, 200}, 10, {3, 4}},     // unknown codes keep the place
  };
  for (const Case& c : cases) {
    EXPECT_EQ(overlays::placeByCode(c.code, c.frame, c.size, c.spacing, QPoint(3, 4)), c.expected) << c.code;
  }
}

TEST_F(ClockFixture, NoFaceMeansNoClock) {
  provider.setPicture("o:clock:hand sec", filled({40, 40}, 0xFFFFFFFF));
  EXPECT_FALSE(makeClock()->Initialized());
  // Written as raw bytes, so the key exists but cannot be decoded; that counts as having no face.
  provider.data.insert("o:clock:face", "not a picture");
  EXPECT_FALSE(makeClock()->Initialized());
}

TEST_F(ClockFixture, FixedPositionIsPublishedAndPlacedOnTheFrame) {
  addFace(QSize(200, 200));
  provider.setInteger("o:clock:position", 5);
  provider.setInteger("o:clock:spacing", 10);
  auto clock = makeClock();
  ASSERT_TRUE(clock->Initialized());
  EXPECT_EQ(provider.GetValue("ClockPos"), "5");
  QImage frame = filled({1024, 768}, 0xFF000000);
  clock->Draw(frame, false, 1, 0);
  EXPECT_EQ(clock->drawnRect(), QRect(814, 558, 200, 200));
  // The first pixel lies inside the drawn rectangle, the second 14 columns to the left of it,
  // where the frame must be untouched.
  EXPECT_EQ(frame.pixel(900, 600), 0xFF202020u);
  EXPECT_EQ(frame.pixel(800, 600), 0xFF000000u);
}

TEST_F(ClockFixture, RandomPositionNeverTakesTheCalendarsCode) {
  addFace();
  provider.setInteger("o:clock:position", 7);
  // The calendar's published code, which the clock has to avoid when it picks its own.
  provider.SetValue("CalendPos", "3");
  auto clock = makeClock();
  QImage frame = filled({400, 300}, 0xFF000000);
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    clock->Notify(false);
    clock->Draw(frame, false, 1, 0);
    EXPECT_NE(clock->Position, 3);
    EXPECT_EQ(provider.GetValue("ClockPos"), QString::number(clock->Position));
    seen.insert(clock->Position);
  }
  // Avoiding one code must not narrow the choice further: six different codes turn up over the 200
  // rounds.
  EXPECT_EQ(seen.size(), 6u);
}

TEST_F(ClockFixture, RebuildsOnlyWhenTheSecondChanges) {
  addFace();
  provider.setPicture("o:clock:hand sec", handPicture({40, 40}, 0xFFFF0000));
  auto clock = makeClock();
  QImage frame = filled({400, 300}, 0xFF000000);
  clock->Draw(frame, false, 1, 0);
  EXPECT_EQ(clock->builds(), 1);
  now = now.addMSecs(400);
  // 400 ms into the second leaves 600 ms. A caller can sleep that long without missing a change.
  EXPECT_EQ(clock->msUntilChange(now), 600);
  clock->Draw(frame, false, 1, 400);
  EXPECT_EQ(clock->builds(), 1);
  now = now.addMSecs(600);
  // The picture still shows the previous second, so the change is due now and the next Draw
  // rebuilds.
  EXPECT_EQ(clock->msUntilChange(now), 0);
  clock->Draw(frame, false, 1, 600);
  EXPECT_EQ(clock->builds(), 2);
  // The last argument of Draw adds up across calls, with or without a rebuild: 0 + 400 + 600.
  EXPECT_EQ(clock->ElapsedTotal, 1000);
}

TEST_F(ClockFixture, HandsTurnAboutTheCentreAndKeepTheFacesAlpha) {
  // A face whose top-left quarter is transparent.
  QImage face = filled({40, 40}, 0xFF202020);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) face.setPixel(x, y, 0);
  }
  provider.setPicture("o:clock:face", face);
  provider.setPicture("o:clock:hand sec", handPicture({40, 40}, 0xFFFF0000));
  now = QDateTime(QDate(2026, 3, 14), QTime(3, 0, 15));  // second hand at 3 o'clock
  auto clock = makeClock();
  QImage frame = filled({40, 40}, 0xFF0000FF);
  provider.setInteger("o:clock:position", 1);
  clock->Draw(frame, false, 1, 0);
  const QImage composite = clock->Composite.convertToFormat(QImage::Format_ARGB32);
  // The centre is at 20, 20, so this point is 10 pixels to its right. At 15 seconds the hand has
  // made a quarter turn, and the point it covered above the centre shows the face's grey again.
  EXPECT_EQ(qRed(composite.pixel(30, 20)), 255);  // the hand, turned to 3 o'clock
  EXPECT_EQ(qRed(composite.pixel(20, 8)), 0x20);  // no longer at 12
  EXPECT_EQ(qAlpha(composite.pixel(10, 10)), 0);  // the face's hole stays clear
  EXPECT_EQ(qAlpha(composite.pixel(30, 20)), 255);
}

// A rebuild redraws only where the hands were and are: after a day's worth
// of jumps the composite is the one a new clock makes for that moment.
TEST_F(ClockFixture, ARebuildLeavesNoTraceOfTheFormerHands) {
  addFace(QSize(61, 61));
  provider.setPicture("o:clock:hand h", handPicture({61, 61}, 0xFF00FF00));
  provider.setPicture("o:clock:hand min", handPicture({61, 61}, 0xFF0000FF));
  provider.setPicture("o:clock:hand sec", handPicture({61, 61}, 0xFFFF0000));
  auto clock = makeClock();
  QImage frame = filled({200, 200}, 0xFF000000);
  const QTime times[] = {QTime(3, 0, 0), QTime(3, 0, 1), QTime(9, 30, 30), QTime(9, 31, 30), QTime(0, 0, 0),
                         QTime(23, 59, 59), QTime(6, 15, 45)};
  for (const QTime& time : times) {
    now = QDateTime(QDate(2026, 3, 14), time);
    clock->Draw(frame, false, 1, 0);
    const QImage composite = clock->Composite.copy();
    auto fresh = makeClock();
    fresh->Draw(frame, false, 1, 0);
    EXPECT_EQ(composite, fresh->Composite) << time.toString().toStdString();
  }
}

// The face with the hour hand is kept between rebuilds and redrawn only when
// the hour hand moves. Stepping through the moments that move it (a new
// minute, a new hour, a day's end, the clock set back) and those that do not
// (the next second, back within the minute), each composite is the one a new
// clock makes for that moment, with translucent hands that show the order
// they are drawn in, and with any of them missing.
TEST_F(ClockFixture, TheKeptHourHandNeverGoesStale) {
  const QTime moments[] = {QTime(10, 8, 42), QTime(10, 8, 43), QTime(10, 9, 0),   QTime(10, 8, 59),
                           QTime(10, 8, 12), QTime(10, 59, 59), QTime(11, 0, 0), QTime(23, 59, 59),
                           QTime(0, 0, 0),   QTime(0, 0, 1),    QTime(10, 8, 42), QTime(22, 8, 43)};
  struct Hands {
    bool hour, minute, second;
  } handSets[] = {{true, true, true}, {false, true, true}, {true, false, false}, {true, false, true}};
  for (const Hands& hands : handSets) {
    provider.data.clear();
    // A face with a hole and an alpha that changes across it.
    QImage face = filled({61, 61}, 0);
    for (int y = 0; y < 61; ++y) {
      for (int x = 0; x < 61; ++x) {
        if ((x - 30) * (x - 30) + (y - 30) * (y - 30) > 100) face.setPixel(x, y, qRgba(0x40, x * 4, y * 4, 0x80 + x));
      }
    }
    provider.setPicture("o:clock:face", face);
    if (hands.hour) provider.setPicture("o:clock:hand h", handPicture({61, 61}, 0xA000FF00));
    if (hands.minute) provider.setPicture("o:clock:hand min", handPicture({61, 61}, 0xC00000FF));
    if (hands.second) provider.setPicture("o:clock:hand sec", handPicture({61, 61}, 0x90FF0000));
    auto clock = makeClock();
    QImage frame = filled({200, 200}, 0xFF000000);
    for (const QTime& time : moments) {
      now = QDateTime(QDate(2026, 3, 14), time);
      clock->Draw(frame, false, 1, 0);
      auto fresh = makeClock();
      fresh->Draw(frame, false, 1, 0);
      EXPECT_EQ(clock->Composite, fresh->Composite)
          << time.toString().toStdString() << " hands " << hands.hour << hands.minute << hands.second;
    }
  }
}
