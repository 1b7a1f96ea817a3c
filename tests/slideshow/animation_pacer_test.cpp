#include "animation_pacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace slideshow;

namespace {

TEST(AnimationPacer, SixtyHertzDrawsSixtyFramesASecondWhileThePictureMoves) {
  AnimationPacer pacer(60.0);
  int64_t now = 0;
  int frames = 0;
  while (now < 1000) {
    pacer.drew(now);
    ++frames;
    const auto delay = pacer.delayMs(now, now);  // the picture moves all the time
    ASSERT_TRUE(delay.has_value());
    ASSERT_TRUE(*delay == 16 || *delay == 17) << "at " << now << ": " << *delay;
    now += *delay;
  }
  EXPECT_EQ(frames, 60);
}

TEST(AnimationPacer, AScreenWithoutAKnownRateIsTakenAsSixtyHertz) {
  for (const double hz : {0.0, -1.0, 0.5, 1e6, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_NEAR(AnimationPacer(hz).framePeriodMs(), 1000.0 / 60, 1e-9) << hz;
  }
  EXPECT_NEAR(AnimationPacer(144.0).framePeriodMs(), 1000.0 / 144, 1e-9);
}

TEST(AnimationPacer, NothingChangingMeansNoFrame) {
  AnimationPacer pacer;
  pacer.drew(0);
  EXPECT_EQ(pacer.delayMs(5, std::nullopt), std::nullopt);
}

TEST(AnimationPacer, ALaterChangeIsWaitedForAndAnEarlierOneWaitsForTheNextFrame) {
  AnimationPacer pacer;
  pacer.drew(1000);
  EXPECT_EQ(pacer.delayMs(1000, 1100), 100);  // a GIF frame due in 100 ms
  EXPECT_EQ(pacer.delayMs(1000, 1005), 17);   // not before the screen shows the next frame
  EXPECT_EQ(pacer.delayMs(1020, 900), 0);     // late: at once
}

TEST(AnimationPacer, AfterAPauseTheNextFrameMayComeAtOnce) {
  AnimationPacer pacer;
  pacer.drew(0);
  pacer.reset();
  EXPECT_EQ(pacer.delayMs(3, 3), 0);
  pacer.drew(0);
  pacer.drew(500);  // long after the slot: a new grid
  EXPECT_EQ(pacer.delayMs(500, 500), 17);
}

}  // namespace
