/*
 * Checks the slide show's timing rules with tables of inputs and expected results. The first two
 * tests cover how long a slide's timer runs, the other two when a watchdog applies and when it
 * calls a timer late. Times are passed in as plain numbers, so no test waits for a real clock.
 */
#include "slide_timing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace slideshow;

// A positive item duration wins over seconds; otherwise seconds counts, raised to at least 1. The
// result stops at 2147483000 ms, the last whole second an int holds: 2147484 x 1000 is already
// past 2147483647.
TEST(SlideTiming, IntervalFromSecondsAndItemDuration) {
  constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
  constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
  const struct {
    const char* what;
    int64_t seconds, duration;
    int expectedMs;
  } cases[] = {
      {"seconds", 5, -1, 5000},
      {"item duration replaces seconds", 5, 12, 12000},
      {"duration 0 uses seconds", 5, 0, 5000},
      {"duration -5 uses seconds", 7, -5, 7000},
      {"one second", 1, -1, 1000},
      {"the spin box's longest", 1000, -1, 1000000},
      {"seconds above the spin box", 1001, -1, 1001000},
      {"a day of seconds", 86400, -1, 86400000},
      {"an item lasting a day", 5, 86400, 86400000},
      {"seconds 0", 0, -1, 1000},
      {"seconds -5", -5, -1, 1000},
      {"seconds -5, item duration", -5, 3, 3000},
      {"the timer's longest", 2147483, -1, 2147483000},
      {"seconds just overflowing x 1000", 2147484, -1, 2147483000},
      {"seconds overflowing x 1000", kInt32Max, -1, 2147483000},
      {"seconds most negative", kInt32Min, kInt32Min, 1000},
      {"duration overflowing x 1000", 5, kInt32Max, 2147483000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(slideIntervalMs(c.seconds, c.duration), c.expectedMs) << c.what;
  }
}

// A desktop start gives 1 ms whatever the other values are. Without it the slide rules hold, so -5
// seconds with duration 0 gives 1000.
TEST(SlideTiming, FirstTimerOfTheShow) {
  const struct {
    bool desktopStart;
    int64_t seconds, duration;
    int expectedMs;
  } cases[] = {
      {true, 5, -1, 1}, {true, 5, 12, 1}, {true, 0, -1, 1}, {false, 5, -1, 5000}, {false, 5, 12, 12000},
      {false, -5, 0, 1000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(showStartIntervalMs(c.desktopStart, c.seconds, c.duration), c.expectedMs)
        << c.desktopStart << " " << c.seconds << " " << c.duration;
  }
}

TEST(SlideTiming, WatchdogAppliesTo95And98AndUnknownSystems) {
  const struct {
    int versionId;
    bool applies;
  } cases[] = {{-1, true}, {0, true}, {1, true}, {2, true}, {3, false}, {4, false}, {5, false}, {7, false}, {-2, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(timerWatchdogApplies(c.versionId), c.applies) << c.versionId;
  }
}

// The slack is 100 ms: 1000 + 5000 + 100 = 6100 is not yet due, 6101 is. Distance counts backwards
// too, as 94899 lies 5101 ms before 100000. A start time of 0 is valid because a separate flag
// says whether the timer started.
TEST(SlideTiming, WatchdogFiresALateTimer) {
  const struct {
    const char* what;
    bool enabled, started;
    int64_t startMs;
    int intervalMs;
    int64_t nowMs;
    bool due;
  } cases[] = {
      {"on time", true, true, 1000, 5000, 6000, false},
      {"within the slack", true, true, 1000, 5000, 6100, false},
      {"late", true, true, 1000, 5000, 6101, true},
      {"disabled", false, true, 1000, 5000, 60000, false},
      {"never started", true, false, 0, 5000, 60000, false},
      {"clock went back", true, true, 100000, 5000, 94899, true},
      {"started at 0 counts", true, true, 0, 1, 102, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(timerWatchdogDue(c.enabled, c.started, c.startMs, c.intervalMs, c.nowMs), c.due) << c.what;
  }
}
