#include "system_slide_timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <vector>

namespace shell {
namespace {

// Every way the show arms the timer keeps it precise: the start, a slide's
// interval after its transition, a long item duration, Next's 1 ms.
TEST(SystemSlideTimer, StaysPreciseHoweverItIsArmed) {
  int fired = 0;
  QObject owner;
  SystemSlideTimer timer([&fired] { ++fired; }, &owner);
  EXPECT_EQ(timer.timer().timerType(), Qt::PreciseTimer);
  EXPECT_FALSE(timer.timer().isActive()) << "off until the show starts";
  struct Step {
    bool enabled;
    int intervalMs;
  };
  for (const Step step : {Step{true, 3000}, Step{false, 0}, Step{true, 10000}, Step{true, 1}, Step{true, 25000},
                          Step{false, 0}}) {
    timer.apply(step.enabled, step.intervalMs);
    EXPECT_EQ(timer.timer().isActive(), step.enabled) << step.intervalMs;
    if (step.enabled) EXPECT_EQ(timer.timer().interval(), step.intervalMs);
    EXPECT_EQ(timer.timer().timerType(), Qt::PreciseTimer) << step.intervalMs;
  }
  EXPECT_EQ(fired, 0);
}

// A slide lasts its interval: the timer never fires early and comes within a
// few milliseconds, each time it is armed again from its own firing, as the
// show does after each slide.
TEST(SystemSlideTimer, FiresOnItsIntervalEachTime) {
  constexpr int kIntervalMs = 600;
  constexpr int kSlides = 3;
  QEventLoop loop;
  QElapsedTimer clock;
  std::vector<qint64> lasted;
  SystemSlideTimer* timer = nullptr;
  QObject owner;
  timer = new SystemSlideTimer(
      [&] {
        lasted.push_back(clock.elapsed());
        timer->apply(false, 0);  // the slide change stops it ...
        if (static_cast<int>(lasted.size()) == kSlides) {
          loop.quit();
          return;
        }
        clock.start();
        timer->apply(true, kIntervalMs);  // ... and arms it again for the next slide
      },
      &owner);
  clock.start();
  timer->apply(true, kIntervalMs);
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  deadline.start(kSlides * kIntervalMs * 3);
  loop.exec();
  ASSERT_EQ(static_cast<int>(lasted.size()), kSlides) << "the timer did not fire every time";
  qint64 late = 0;
  for (const qint64 ms : lasted) {
    EXPECT_GE(ms, kIntervalMs - 1) << "fired early";
    late += ms - kIntervalMs;
  }
  EXPECT_LT(late / kSlides, 20) << "late by " << late / kSlides << " ms on average";
}

}  // namespace
}  // namespace shell
