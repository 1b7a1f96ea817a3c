/*
 * Checks a hand-driven clock and the real system clock through the shared Clock interface, the
 * latter against a QElapsedTimer started just after the first reading.
 */
#include "manual_clock.h"
#include "system_clock.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

TEST(ManualClockTest, MovesOnlyWhenTold) {
  platform::ManualClock clock(1000);
  const platform::Clock& asClock = clock;
  EXPECT_EQ(asClock.nowMs(), 1000);
  EXPECT_EQ(asClock.nowMs(), 1000);
  clock.advanceMs(750);
  EXPECT_EQ(asClock.nowMs(), 1750);
  clock.setMs(5);
  EXPECT_EQ(asClock.nowMs(), 5);
}

TEST(SystemClockTest, CountsMillisecondsForward) {
  const platform::Clock& clock = platform::systemClock();
  const int64_t start = clock.nowMs();
  QElapsedTimer reference;
  reference.start();
  int64_t previous = start;
  // Spin until the reference has seen 30 ms; the clock must never go back.
  while (reference.elapsed() < 30) {
    const int64_t now = clock.nowMs();
    ASSERT_GE(now, previous);
    previous = now;
  }
  const int64_t elapsed = clock.nowMs() - start;
  // One millisecond of slack below 30 allows for two clocks that cut to whole milliseconds at
  // different moments.
  EXPECT_GE(elapsed, 29);
  EXPECT_LT(elapsed, 5000);
}

}  // namespace
