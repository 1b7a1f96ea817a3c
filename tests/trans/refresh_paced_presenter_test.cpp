#include "refresh_paced_presenter.h"
#include "manual_clock.h"
#include "random.h"
#include "transition_environment.h"
#include "transition_execute.h"
#include "transition_surface.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>

namespace trans {
namespace {

// Keeps a screen as a window would: only the changed rectangles are copied.
class ScreenRecorder : public FramePresenter {
 public:
  explicit ScreenRecorder(QImage screen, const platform::Clock* clock = nullptr)
      : screen(std::move(screen)), clock_(clock) {}
  void presentFrame(const QImage& workFrame, const std::vector<EdgeRect>& changed) override {
    for (const EdgeRect& rect : changed) copyPart(workFrame, rect, screen, rect);
    calls.push_back(changed);
    // The screen as shown at each moment; a later frame of the same moment replaces it.
    if (clock_ != nullptr) shownAt[clock_->nowMs()] = screen.copy();
  }
  // A double-buffered screen takes a frame by a flip. The buffer it hands
  // back is the frame shown before, which differs where the new one changed;
  // there it is painted over, so a caller that trusts those pixels shows.
  bool adoptFrame(QImage& frame, const std::vector<EdgeRect>& changed, std::vector<EdgeRect>& stale) override {
    if (!flips) return false;
    std::swap(screen, frame);
    stale = changed;
    for (const EdgeRect& rect : stale) {
      const EdgeRect r = rect.clippedTo(frame.width(), frame.height());
      for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) frame.setPixel(x, y, 0xFF00FF00u);
      }
    }
    calls.push_back(changed);
    ++flipped;
    if (clock_ != nullptr) shownAt[clock_->nowMs()] = screen.copy();
    return true;
  }
  bool flips = false;
  int flipped = 0;
  QImage screen;
  std::vector<std::vector<EdgeRect>> calls;
  std::map<int64_t, QImage> shownAt;

 private:
  const platform::Clock* clock_;
};

struct TransitionRun {
  QImage finalScreen;
  int64_t elapsedMs = 0;
  int shown = 0;
  std::map<int64_t, QImage> shownAt;
  int flipped = 0;
};

// One whole transition on a manual clock that only the runner's sleeps move.
TransitionRun runTransition(int effect, double refreshIntervalMs, bool flippingScreen = false,
                            QSize size = QSize(160, 90)) {
  const QImage oldFrame = support::solidPicture(size, qRgb(200, 30, 30));
  QImage newFrame(size, QImage::Format_RGB32);
  for (int y = 0; y < newFrame.height(); ++y) {
    for (int x = 0; x < newFrame.width(); ++x) newFrame.setPixel(x, y, qRgb(x, y * 2, 255 - x));
  }
  platform::ManualClock clock(5000);
  platform::Random random(7);
  TransitionFlags flags;
  flags.TransitionRunning = true;
  ScreenRecorder screen(oldFrame.convertToFormat(QImage::Format_RGB32), &clock);
  screen.flips = flippingScreen;
  RefreshPacedPresenter paced(screen, clock, refreshIntervalMs);
  TransitionSurface surface(newFrame, oldFrame, paced);
  // The runner's pauses go through the presenter, as on the worker.
  const auto sleep = [&clock](int ms) { clock.advanceMs(ms); };
  const TransitionEnvironment environment{clock, [&paced, &sleep](int ms) { paced.pause(ms, sleep); }, flags, random,
                                          1000};
  ExecuteTransition(effect, surface, environment);
  surface.FlushHeldFrame();
  return TransitionRun{screen.screen, clock.nowMs() - 5000, static_cast<int>(screen.calls.size()), screen.shownAt,
                       screen.flipped};
}

TEST(RefreshPacedPresenter, ShowsAtMostOneFramePerRefreshWithTheSameEndAndDuration) {
  // A crossfade (steps of 10-25 ms), slides, a box, zooms and a soft-edge
  // wipe (1 ms loops).
  for (const int effect : {115, 1, 9, 14, 69, 103, 112, 117}) {
    SCOPED_TRACE(effect);
    const TransitionRun uncapped = runTransition(effect, 0);
    const TransitionRun paced = runTransition(effect, 1000.0 / 60);
    EXPECT_EQ(paced.finalScreen, uncapped.finalScreen);
    EXPECT_EQ(paced.elapsedMs, uncapped.elapsedMs);
    EXPECT_LE(paced.shown, paced.elapsedMs * 60 / 1000 + 2);
    EXPECT_LE(paced.shown, uncapped.shown);
  }
}

// Runners that redraw all that moves leave the frames the screen would not
// show undrawn: every frame shown is still the frame of its moment.
TEST(RefreshPacedPresenter, EachShownFrameIsTheFrameOfItsMoment) {
  for (const int effect : {1, 9, 11, 14, 21, 69, 103, 110, 112, 114, 116, 117}) {
    SCOPED_TRACE(effect);
    const TransitionRun uncapped = runTransition(effect, 0);
    const TransitionRun paced = runTransition(effect, 1000.0 / 60);
    ASSERT_GT(paced.shownAt.size(), 2u);
    for (const auto& [ms, shown] : paced.shownAt) {
      SCOPED_TRACE(ms);
      // A frame held back and shown at its refresh is the last one drawn.
      auto latest = uncapped.shownAt.upper_bound(ms);
      ASSERT_NE(latest, uncapped.shownAt.begin());
      --latest;
      EXPECT_EQ(shown, latest->second);
    }
  }
}

// Fades and zooms redraw their parts every frame: a screen that flips
// buffers takes their frames without a copy, and shows the same frames at
// the same moments, paced or not (odd sizes: a door half's rounded edge
// moves back); what the buffer handed back lacks is redrawn or restored.
TEST(RefreshPacedPresenter, AFlippingScreenShowsTheSameFramesOfFadesAndZooms) {
  for (const QSize size : {QSize(160, 90), QSize(161, 91)}) {
  for (const int effect : {115, 116, 103, 108, 110, 112, 113, 114}) {
    for (const double interval : {0.0, 1000.0 / 60}) {
      SCOPED_TRACE(::testing::Message() << effect << " at " << interval << ", " << size.width());
      const TransitionRun copied = runTransition(effect, interval, false, size);
      const TransitionRun flipped = runTransition(effect, interval, true, size);
      // Paced, most steps are held and shown at their refresh by a copy.
      EXPECT_GT(flipped.flipped, interval > 0 ? 0 : 10);
      EXPECT_EQ(copied.flipped, 0);
      EXPECT_EQ(flipped.finalScreen, copied.finalScreen);
      EXPECT_EQ(flipped.elapsedMs, copied.elapsedMs);
      EXPECT_EQ(flipped.shownAt.size(), copied.shownAt.size());
      for (const auto& [ms, shown] : copied.shownAt) {
        SCOPED_TRACE(ms);
        const auto same = flipped.shownAt.find(ms);
        ASSERT_NE(same, flipped.shownAt.end());
        EXPECT_EQ(same->second, shown);
      }
    }
  }
  }
}

// A crossfade of 1 s steps every 10 ms or so: a frame held back because it
// came too soon is shown at its refresh during the runner's pause, so the
// screen gets a new frame at (nearly) every refresh, never two in one.
TEST(RefreshPacedPresenter, AHeldFrameIsShownAtItsRefreshDuringThePause) {
  const TransitionRun paced = runTransition(115, 1000.0 / 60);
  const TransitionRun uncapped = runTransition(115, 0);
  EXPECT_EQ(paced.elapsedMs, uncapped.elapsedMs);
  EXPECT_GE(paced.shown, paced.elapsedMs * 60 / 1000 - 2);
  EXPECT_LE(paced.shown, paced.elapsedMs * 60 / 1000 + 2);
  // The transition's last frame always shows at once.
  ASSERT_GT(paced.shownAt.size(), 2u);
  const int64_t end = paced.shownAt.rbegin()->first;
  std::optional<int64_t> last;
  for (const auto& [ms, shown] : paced.shownAt) {
    if (last && ms != end) {
      EXPECT_GE(ms - *last, 16) << ms;
    }
    last = ms;
  }
}

TEST(RefreshPacedPresenter, HeldFramesHandTheirRectanglesToTheNextShownFrame) {
  platform::ManualClock clock(0);
  QImage work(40, 40, QImage::Format_RGB32);
  work.fill(Qt::black);
  ScreenRecorder screen(work.copy());
  RefreshPacedPresenter paced(screen, clock, 1000.0 / 60);
  const EdgeRect a{0, 0, 10, 10}, b{10, 0, 20, 10}, c{20, 0, 30, 10}, d{30, 0, 40, 10};
  paced.presentFrame(work, {a});  // t = 0: the first frame shows at once
  clock.setMs(5);
  paced.presentFrame(work, {b});
  clock.setMs(16);
  paced.presentFrame(work, {c});
  ASSERT_EQ(screen.calls.size(), 1u);
  // A refresh lasts 16.67 ms, so 16 is still too early and 17 is due. The held rectangles come
  // first, in order of arrival and unmerged although they touch.
  clock.setMs(17);
  paced.presentFrame(work, {d});
  ASSERT_EQ(screen.calls.size(), 2u);
  EXPECT_EQ(screen.calls[1], (std::vector<EdgeRect>{b, c, d}));
  clock.setMs(20);
  paced.presentFrame(work, {a});
  paced.flush();
  ASSERT_EQ(screen.calls.size(), 3u);
  EXPECT_EQ(screen.calls[2], (std::vector<EdgeRect>{a}));
  paced.flush();  // nothing held: nothing shown
  EXPECT_EQ(paced.shownFrames(), 3);
}

// A runner whose frame takes `ms` to draw asks before drawing it: a frame
// ready at the next refresh may be started early, but none while a frame is
// held for that refresh already.
TEST(RefreshPacedPresenter, AFrameDrawnNowShowsWithinItsDrawingTimeUnlessOneIsHeld) {
  platform::ManualClock clock(0);
  QImage work(8, 8, QImage::Format_RGB32);
  work.fill(Qt::black);
  ScreenRecorder screen(work.copy());
  RefreshPacedPresenter paced(screen, clock, 1000.0 / 60);
  EXPECT_TRUE(paced.showsFrameWithin(0));  // nothing shown yet
  paced.presentFrame(work, {EdgeRect{0, 0, 8, 8}});
  clock.setMs(10);
  EXPECT_FALSE(paced.showsFrameWithin(0));
  EXPECT_FALSE(paced.showsFrameWithin(6));
  EXPECT_TRUE(paced.showsFrameWithin(7));  // ready at 17 ms
  EXPECT_FALSE(paced.showsFrameNow());
  paced.presentFrame(work, {EdgeRect{0, 0, 8, 8}});  // held for the refresh at 17 ms
  ASSERT_EQ(paced.shownFrames(), 1);
  EXPECT_FALSE(paced.showsFrameWithin(7));
  EXPECT_FALSE(paced.showsFrameWithin(50));
  paced.pause(10, [&clock](int ms) { clock.advanceMs(ms); });  // shows it at 17 ms
  EXPECT_EQ(paced.shownFrames(), 2);
  EXPECT_EQ(clock.nowMs(), 20);
  EXPECT_FALSE(paced.showsFrameWithin(0));
  EXPECT_TRUE(paced.showsFrameWithin(14));
  // Without a refresh interval every frame shows.
  RefreshPacedPresenter unpaced(screen, clock, 0);
  unpaced.presentFrame(work, {EdgeRect{0, 0, 8, 8}});
  EXPECT_TRUE(unpaced.showsFrameWithin(0));
}

}  // namespace
}  // namespace trans
