/*
 * Drives SlideTimer with a fake show on a manual clock and compares which items were loaded and
 * when. SlideTimer asks its host to set the timer and to load items; the host answers later
 * through TimerTimer when the interval has passed and RestartTimer when a transition has ended.
 * Tests call startShow first, then let runUntil play these events in order. No real time passes,
 * so intervals of a day or longer can be checked to the millisecond.
 */
#include "slide_timer.h"

#include "manual_clock.h"
#include "slide_timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace slideshow;

namespace {

constexpr int kSequential = 0;
constexpr int kRandom = 1;

struct Load {
  int item;
  int64_t atMs;
  bool desktop;
  bool operator==(const Load& other) const {
    return item == other.item && atMs == other.atMs && desktop == other.desktop;
  }
};

// Writes {1, 5000, false} as "1(5000) " and a desktop start at 0 as "desktop(0) ", without its
// item index.
std::string text(const std::vector<Load>& loads) {
  std::string result;
  for (const Load& l : loads) {
    result += (l.desktop ? "desktop(" : std::to_string(l.item) + "(") + std::to_string(l.atMs) + ") ";
  }
  return result;
}

// The window side of the show on a manual clock: a system timer that fires
// when its interval has passed, LoadImage that starts a transition of
// `transitionMs` (0: a hard cut that completes at once), and a log of calls.
class FakeShow : public SlideTimerHost {
 public:
  // The defaults describe the plainest show: three items in sequence, hard cuts and no failures.
  struct Options {
    int items = 3;
    int order = kSequential;
    bool intro = false;
    SlideTimer::Settings settings;
    std::vector<int> durations;  // per item; missing: −1
    int transitionMs = 0;
    bool itemsFail = false;  // LoadImage composes nothing: no transition, no completion
    bool flashItem0 = false;
  };

  // The options are copied, so transitionMsForNext can change them for this show alone.
  explicit FakeShow(Options options)
      : options_(options),
        random_(17),
        sequencer_(random_, options.items, options.order, options.intro),
        timer_(sequencer_, *this, clock_, options.settings) {}

  // Runs the show until `untilMs`: timer firings and transition ends in time order.
  void runUntil(int64_t untilMs) {
    // The guard ends a show whose timer keeps firing without time moving on, so such a fault fails
    // the test instead of hanging it.
    for (int guard = 0; guard < 100000; ++guard) {
      std::optional<int64_t> event;
      if (timerOn_) event = timerFiresAt_;
      // Picks the earlier of the two pending events.
      if (transitionRunning_ && (!event || transitionEndsAt_ < *event)) event = transitionEndsAt_;
      if (!event || *event > untilMs) break;
      // An event can be overdue when a test has moved the clock itself; it then happens now, as
      // the clock must not run backwards.
      clock_.setMs(std::max(*event, clock_.nowMs()));
      // When both are due at the same moment the transition end goes first, and the loop looks at
      // the timer again afterwards with whatever RestartTimer has set.
      if (transitionRunning_ && transitionEndsAt_ <= clock_.nowMs()) {
        endTransition();
      } else {
        timer_.TimerTimer();
      }
    }
    // Also moves the clock when nothing was pending, so that later calls count from untilMs.
    clock_.setMs(untilMs);
  }

  void endTransition() {
    // Cleared before the call, so that the timer code finds no running transition if it asks.
    transitionRunning_ = false;
    timer_.RestartTimer();
  }

  // SlideTimerHost
  void applySlideTimer(bool enabled, int intervalMs) override {
    timerOn_ = enabled;
    // Every call starts the interval afresh from the present time. The value counts only while
    // timerOn_ is true.
    timerFiresAt_ = clock_.nowMs() + intervalMs;
    ++timerApplications_;
  }
  void LoadImage(int index, bool desktopStart) override {
    loads_.push_back({index, clock_.nowMs(), desktopStart});
    lastItem_ = index;
    // The first load of a show appears directly, with no transition and no completion call. The
    // timer code therefore cannot wait for RestartTimer after it.
    const bool firstFrame = ShowNextDirectly_;
    ShowNextDirectly_ = false;
    // A failed load and a missing item also end without a completion call, but the attempt is
    // already in loads_.
    if (firstFrame || options_.itemsFail || index < 0) return;
    if (options_.transitionMs > 0) {
      transitionRunning_ = true;
      // The end is fixed here, so a later change of transitionMs does not touch a transition that
      // is running.
      transitionEndsAt_ = clock_.nowMs() + options_.transitionMs;
    } else {
      // This happens inside the LoadImage call, while the timer code that asked for the item has
      // not yet returned.
      timer_.RestartTimer();  // no worker: the completion handler at once
    }
  }
  void FinishScreenSaver() override { calls_.push_back("FinishScreenSaver"); }
  int lastItem() const override { return lastItem_; }
  int itemDuration(int index) const override {
    return index < static_cast<int>(options_.durations.size()) ? options_.durations[static_cast<size_t>(index)] : -1;
  }
  bool transitionRunning() const override { return transitionRunning_; }
  bool transitionAbort() const override { return transitionAbort_; }
  // Only counts the request. The transition goes on until its planned end or until the test calls
  // endTransition, as with a worker that reacts a little later.
  void setTransitionSkip() override { ++skips_; }
  // Later slide changes end at once.
  void transitionMsForNext(int ms) { options_.transitionMs = ms; }
  bool isFlashItem(int index) const override { return options_.flashItem0 && index == 0; }
  void showExitBanner() override { calls_.push_back("showExitBanner"); }
  void debugLog(const QString& line) override { calls_.push_back("log " + line.toStdString()); }

  // Members are built in this order: the sequencer needs random_, and the timer needs the clock
  // and the sequencer. The fields below timer_ do not exist yet when it is constructed, so its
  // constructor must not call the host.
  Options options_;
  platform::ManualClock clock_;
  platform::Random random_;
  Sequencer sequencer_;
  SlideTimer timer_;
  std::vector<Load> loads_;
  std::vector<std::string> calls_;
  bool ShowNextDirectly_ = true;
  bool timerOn_ = false;
  int64_t timerFiresAt_ = 0;
  int timerApplications_ = 0;
  int lastItem_ = -1;
  bool transitionRunning_ = false;
  int64_t transitionEndsAt_ = 0;
  bool transitionAbort_ = false;
  int skips_ = 0;
};

// The seconds are the general slide time; an entry in durations can replace it for one item.
FakeShow::Options options(int items, int seconds = 5) {
  FakeShow::Options o;
  o.items = items;
  o.settings.seconds = seconds;
  return o;
}

}  // namespace

TEST(SlideTimer, ShowRunsOnTheTimer) {
  const auto withDurations = [](std::vector<int> d) {
    FakeShow::Options o = options(3);
    o.durations = d;
    return o;
  };
  const auto withDesktop = [] {
    FakeShow::Options o = options(3);
    o.settings.desktopStart = true;
    return o;
  };
  const auto withTransitions = [] {
    FakeShow::Options o = options(3);
    o.transitionMs = 1000;
    return o;
  };
  const auto withOrder = [](int items, int order, bool intro) {
    FakeShow::Options o = options(items);
    o.order = order;
    o.intro = intro;
    return o;
  };
  const struct {
    const char* what;
    FakeShow::Options options;
    int64_t untilMs;
    std::vector<Load> expected;
  } cases[] = {
      {"sequential, 5 s", options(3), 15000, {{0, 0, false}, {1, 5000, false}, {2, 10000, false}, {0, 15000, false}}},
      {"item durations: 12 s for item 1 only",
       withDurations({-1, 12, 0}),
       22000,
       {{0, 0, false}, {1, 5000, false}, {2, 17000, false}, {0, 22000, false}}},
      {"first item's duration counts from the start", withDurations({3}), 8000, {{0, 0, false}, {1, 3000, false}, {2, 8000, false}}},
      {"desktop start: the first item 1 ms later",
       withDesktop(),
       10001,
       {{0, 0, true}, {0, 1, false}, {1, 5001, false}, {2, 10001, false}}},
      {"a slide lasts its transition plus the interval",
       withTransitions(),
       17000,
       {{0, 0, false}, {1, 5000, false}, {2, 11000, false}, {0, 17000, false}}},
      {"seconds 0 gives 1 s", options(2, 0), 2000, {{0, 0, false}, {1, 1000, false}, {0, 2000, false}}},
      {"seconds -5 gives 1 s", options(2, -5), 1000, {{0, 0, false}, {1, 1000, false}}},
      {"a day's seconds", options(2, 86400), 86400000, {{0, 0, false}, {1, 86400000, false}}},
      {"huge seconds give the timer's longest interval", options(2, std::numeric_limits<int>::max()), 2147483000,
       {{0, 0, false}, {1, 2147483000, false}}},
      {"intro", withOrder(3, kSequential, true), 20000,
       {{0, 0, false}, {1, 5000, false}, {2, 10000, false}, {1, 15000, false}, {2, 20000, false}}},
      {"intro, two items, random", withOrder(2, kRandom, true), 15000,
       {{0, 0, false}, {1, 5000, false}, {1, 10000, false}, {1, 15000, false}}},
      {"display order 7", withOrder(3, 7, false), 15000,
       {{0, 0, false}, {1, 5000, false}, {2, 10000, false}, {0, 15000, false}}},
  };
  for (const auto& c : cases) {
    FakeShow show(c.options);
    show.timer_.startShow();
    show.runUntil(c.untilMs);
    // Compares the times as well as the items, up to and including untilMs.
    EXPECT_EQ(text(show.loads_), text(c.expected)) << c.what;
  }
}

// Shows that have nothing to change: the timer stays off and nothing spins.
TEST(SlideTimer, ShowsWithoutChangesKeepTheTimerOff) {
  // A single item normally needs no reload, but a Flash item is loaded again after each interval.
  const auto flash = [] {
    FakeShow::Options o = options(1);
    o.flashItem0 = true;
    return o;
  };
  const auto failing = [] {
    FakeShow::Options o = options(3);
    o.itemsFail = true;
    return o;
  };
  const struct {
    const char* what;
    FakeShow::Options options;
    size_t loadsIn60s;
    // Reloading shows load at 0, 5000 and so on to 60000, which makes 13. Next brings one at 60001
    // and then one every 5 s up to 115001, 12 more and 25 in all.
    size_t loadsAfterNext;  // Next at 60 s, then another 60 s
  } cases[] = {
      {"no items", options(0), 1, 2},
      {"one item", options(1), 1, 2},
      {"one Flash item is reloaded", flash(), 13, 25},
      {"every item fails to decode: one attempt per slide", failing(), 13, 25},
  };
  for (const auto& c : cases) {
    FakeShow show(c.options);
    show.timer_.startShow();
    show.runUntil(60000);
    EXPECT_EQ(show.loads_.size(), c.loadsIn60s) << c.what;
    show.timer_.next();
    show.runUntil(120000);
    EXPECT_EQ(show.loads_.size(), c.loadsAfterNext) << c.what;
    // The number of loads alone would not reveal a timer that is set again and again without
    // loading anything.
    EXPECT_LT(show.timerApplications_, 100) << c.what;
  }
}

TEST(SlideTimer, TransitionAbortFinishesTheShow) {
  // The timer fires while the show is ending.
  FakeShow fires(options(3));
  fires.timer_.startShow();
  // Set while the timer is running, so the firing at 5000 has to finish the show instead of
  // loading item 1.
  fires.transitionAbort_ = true;
  fires.runUntil(60000);
  EXPECT_EQ(fires.loads_.size(), 1u);
  EXPECT_EQ(fires.calls_, std::vector<std::string>{"FinishScreenSaver"});
  EXPECT_FALSE(fires.timerOn_);

  // A transition ends while the show is ending: the exit banner follows.
  FakeShow::Options o = options(3);
  o.transitionMs = 1000;
  FakeShow ends(o);
  ends.timer_.startShow();
  ends.runUntil(5500);
  // Item 1's transition runs from 5000 to 6000, so the abort is seen in RestartTimer and not in
  // TimerTimer. The list also fixes the order: finish, log line, banner.
  ends.transitionAbort_ = true;
  ends.runUntil(60000);
  EXPECT_EQ(ends.calls_,
            (std::vector<std::string>{"FinishScreenSaver", "log Displaying exit banner", "showExitBanner"}));
  EXPECT_FALSE(ends.timerOn_);
}

TEST(SlideTimer, PauseAndPlay) {
  FakeShow::Options o = options(3);
  o.settings.isPresentation = true;
  o.transitionMs = 1000;
  FakeShow show(o);
  show.timer_.startShow();
  show.runUntil(5500);  // item 1's transition runs
  show.timer_.pause();
  EXPECT_FALSE(show.timer_.IsPlaying());
  // Pausing asks the running transition to hurry, but its end still arrives and must not start the
  // timer again.
  EXPECT_EQ(show.skips_, 1);
  show.runUntil(60000);  // the transition ends; no further item
  EXPECT_EQ(text(show.loads_), "0(0) 1(5000) ");
  EXPECT_FALSE(show.timerOn_);

  show.timer_.play();  // the next item at once, then the slide duration again
  // Play brings item 2 after 1 ms, at 60001. Its transition ends at 61001, and 5 s later item 0
  // follows at 66001.
  show.runUntil(66001);
  EXPECT_EQ(text(show.loads_), "0(0) 1(5000) 2(60001) 0(66001) ");
}

TEST(SlideTimer, PlayDuringATransitionWaitsForItsEnd) {
  FakeShow::Options o = options(3);
  o.settings.isPresentation = true;
  o.transitionMs = 1000;
  FakeShow show(o);
  show.timer_.startShow();
  show.timer_.pause();
  // Next works during a pause: it brings item 1 after 1 ms without starting the show again.
  show.timer_.next();
  show.runUntil(100);  // item 1 comes, its transition runs
  show.timer_.play();
  // The timer has to stay off until the transition ends at 1001; 5 s from there gives 6001.
  // Starting it at 100 would cut item 1 short.
  EXPECT_FALSE(show.timerOn_);
  show.runUntil(6001);
  EXPECT_EQ(text(show.loads_), "0(0) 1(1) 2(6001) ");
}

TEST(SlideTimer, NextAndBackCutARunningTransitionShortWithoutWaiting) {
  const struct {
    const char* what;
    bool back;
    bool transition;
    const char* loads;  // after the item Next or Back brings
  } cases[] = {
      {"next, no transition", false, false, "0(0) 1(5000) 2(5001) "},
      {"next during a transition", false, true, "0(0) 1(5000) 2(5021) "},
      {"back, no transition", true, false, "0(0) 1(5000) 0(5001) "},
      {"back during a transition", true, true, "0(0) 1(5000) 0(5021) "},
  };
  for (const auto& c : cases) {
    FakeShow::Options o = options(3);
    // Long enough that it cannot end by itself within the test.
    o.transitionMs = c.transition ? 100000 : 0;
    FakeShow show(o);
    show.timer_.startShow();
    show.runUntil(5000);  // item 1 loaded; with a long transition it still runs
    const int64_t before = show.clock_.nowMs();
    // The item is not loaded in this call. Without a transition the timer is set to 1 ms; with one
    // the request waits for the transition's end.
    c.back ? show.timer_.back() : show.timer_.next();
    EXPECT_EQ(show.clock_.nowMs(), before) << c.what << ": the user-interface thread never sleeps";
    EXPECT_EQ(show.skips_, c.transition ? 1 : 0) << c.what;
    if (c.transition) {
      // The worker sees the skip on its next frame; its end brings the item.
      EXPECT_FALSE(show.timerOn_) << c.what;
      // The late end at 5020 plus the 1 ms interval gives the 5021 in the table.
      show.clock_.advanceMs(20);
      show.endTransition();
    }
    EXPECT_TRUE(show.timerOn_) << c.what;
    EXPECT_EQ(show.timer_.intervalMs(), kImmediateIntervalMs) << c.what;
    // Lets the requested item come as a hard cut, so no new transition is left running.
    show.transitionMsForNext(0);
    show.runUntil(show.clock_.nowMs() + 1);
    EXPECT_EQ(text(show.loads_), c.loads) << c.what;
  }
}

TEST(SlideTimer, BackShowsTheItemBeforeTheOneOnScreen) {
  FakeShow show(options(3));
  show.timer_.startShow();
  show.runUntil(10000);  // 0, 1, 2: item 2 on screen
  // The item after 2 is already chosen here, so going back one step from that choice would only
  // bring 2 again. Item 1 is expected, and then 2 as usual.
  show.timer_.back();
  show.runUntil(10001);
  show.runUntil(15001);
  EXPECT_EQ(text(show.loads_), "0(0) 1(5000) 2(10000) 1(10001) 2(15001) ");
}

TEST(SlideTimer, SuspendHoldsTheTimerUntilResume) {
  const struct {
    const char* what;
    int items;
    int transitionMs;
    int64_t suspendAt;
    // False where the timer was off before: Resume must not start a timer for a show that has
    // nothing to change.
    bool onAfterResume;
  } cases[] = {
      {"timer on", 3, 0, 2000, true},
      {"transition ends behind the password box", 3, 1000, 5500, true},
      {"one item: stays off", 1, 0, 2000, false},
  };
  for (const auto& c : cases) {
    FakeShow::Options o = options(c.items);
    o.transitionMs = c.transitionMs;
    FakeShow show(o);
    show.timer_.startShow();
    show.runUntil(c.suspendAt);
    // Remembered so that the long wait below can show that nothing was loaded, even if a
    // transition ended meanwhile.
    const size_t loads = show.loads_.size();
    show.timer_.Suspend();
    EXPECT_TRUE(show.timer_.IsSuspended()) << c.what;
    EXPECT_FALSE(show.timerOn_) << c.what;
    show.runUntil(60000);
    EXPECT_EQ(show.loads_.size(), loads) << c.what;
    show.timer_.Resume();
    EXPECT_EQ(show.timerOn_, c.onAfterResume) << c.what;
    if (c.onAfterResume) {
      // The interval starts over in full at the moment of Resume; the part that had passed before
      // Suspend does not count.
      EXPECT_EQ(show.timerFiresAt_, 60000 + show.timer_.intervalMs()) << c.what;
    }
  }
}

TEST(SlideTimer, WatchdogFiresALateTimer) {
  for (bool watchdog : {false, true}) {
    FakeShow::Options o = options(3);
    o.settings.watchdog = watchdog;
    FakeShow show(o);
    show.timer_.startShow();  // the timer started at 0 with 5000 ms
    show.clock_.setMs(5100);  // the system timer message was lost
    // Called directly rather than through runUntil, which would deliver the timer firing itself.
    // At 5100 the timer is exactly 100 ms late, which is still tolerated; at 5101 the watchdog
    // steps in.
    show.timer_.animationTick();
    EXPECT_EQ(show.loads_.size(), 1u);
    show.clock_.setMs(5101);
    show.timer_.animationTick();
    EXPECT_EQ(show.loads_.size(), watchdog ? 2u : 1u) << watchdog;
    // When the watchdog loads the item, the interval restarts at 5101; without it the start time
    // stays at 0.
    EXPECT_EQ(show.timer_.slideTimerStartMs(), watchdog ? 5101 : 0);
  }
}
