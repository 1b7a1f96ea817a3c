#include "effect_frames.h"
#include "fade.h"
#include "refresh_paced_presenter.h"
#include "transition_execute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace trans {
namespace {

using namespace testing;

// The screen at the end: each frame that reaches it, at its moment.
class ScreenRecorder : public FramePresenter {
 public:
  ScreenRecorder(platform::ManualClock& clock, QImage screen) : clock_(clock), screen_(std::move(screen)) {}
  void presentFrame(const QImage& workFrame, const std::vector<EdgeRect>& changed) override {
    for (const EdgeRect& rect : changed) copyPart(workFrame, rect, screen_, rect);
    frames.push_back({clock_.nowMs(), screen_.copy()});
    if (onFrame) onFrame(static_cast<int>(frames.size()));
  }
  std::vector<Shown> frames;  // elapsedMs holds the clock's time
  std::function<void(int shown)> onFrame;

 private:
  platform::ManualClock& clock_;
  QImage screen_;
};

// Between the runner and the pacing: every frame the runner presents was
// drawn (blended), and drawing and presenting it takes `costMs`.
class CostlyFrames : public FramePresenter {
 public:
  CostlyFrames(FramePresenter& next, platform::ManualClock& clock, int costMs)
      : next_(next), clock_(clock), costMs_(costMs) {}
  void presentFrame(const QImage& workFrame, const std::vector<EdgeRect>& changed) override {
    ++made;
    clock_.advanceMs(costMs_);
    next_.presentFrame(workFrame, changed);
  }
  bool showsFrameNow() const override { return next_.showsFrameNow(); }
  bool showsFrameWithin(int ms) const override { return next_.showsFrameWithin(ms); }
  void flush() override { next_.flush(); }
  int made = 0;

 private:
  FramePresenter& next_;
  platform::ManualClock& clock_;
  int costMs_;
};

struct PacedRun {
  int64_t tookMs = 0;  // from the start to the last frame shown
  int made = 0;        // frames drawn and presented by the runner, the final one included
  std::vector<Shown> shown;
};

constexpr int64_t kStartMs = 5000;

// A whole transition as the worker runs it: the runner's pauses go through
// the pacing presenter, which hands at most one frame per refresh on.
PacedRun runTransition(int effect, int durationMs, int costMs, double refreshIntervalMs, const QImage& oldFrame,
                  const QImage& newFrame, std::function<void(int, TransitionFlags&)> onShown = {}) {
  platform::ManualClock clock(kStartMs);
  platform::Random random(3);
  TransitionFlags flags;
  flags.TransitionRunning = true;
  ScreenRecorder screen(clock, oldFrame.copy());
  if (onShown) screen.onFrame = [&](int shown) { onShown(shown, flags); };
  RefreshPacedPresenter paced(screen, clock, refreshIntervalMs);
  CostlyFrames costly(paced, clock, costMs);
  TransitionSurface surface(newFrame, oldFrame, costly);
  const auto sleep = [&clock](int ms) { clock.advanceMs(ms); };
  const TransitionEnvironment environment{clock, [&paced, &sleep](int ms) { paced.pause(ms, sleep); }, flags, random,
                                          durationMs};
  ExecuteTransition(effect, surface, environment);
  surface.FlushHeldFrame();
  PacedRun run;
  run.made = costly.made;
  run.shown = std::move(screen.frames);
  if (!run.shown.empty()) run.tookMs = run.shown.back().elapsedMs - kStartMs;
  return run;
}

QImage solid(QSize size, QRgb colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Black under white: a crossfade's frame at alpha α is grey α.
const QSize kSize(8, 4);
const QImage kBlack = solid(kSize, qRgb(0, 0, 0));
const QImage kWhite = solid(kSize, qRgb(255, 255, 255));

struct TimingCase {
  int effect;
  int durationMs;
  int costMs;          // drawing and presenting one frame
  double intervalMs;   // of the display's refresh; 0 shows every frame
};

// However slow a blend is, the fade's time is its duration: the alpha is the
// step due at each moment, skipping the steps there was no time for, in
// their order and never past the last; the last frame is the new picture.
TEST(FadeTiming, EndsOnTimeHoweverSlowItsBlends) {
  const TimingCase cases[] = {
      {115, 2000, 0, 0},      {115, 2000, 9, 0},  {115, 2000, 45, 0},  {115, 2000, 45, 1000.0 / 60},
      {115, 2000, 130, 1000.0 / 60}, {115, 500, 30, 0}, {115, 15000, 60, 1000.0 / 60}, {116, 2000, 45, 1000.0 / 60},
      {116, 4000, 130, 0},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "effect " << c.effect << ", " << c.durationMs << " ms, frames of "
                                      << c.costMs << " ms, refresh " << c.intervalMs);
    const PacedRun run = runTransition(c.effect, c.durationMs, c.costMs, c.intervalMs, kBlack, kWhite);
    ASSERT_GE(run.shown.size(), 2u);
    // The last step is blended before the duration is up, then the final frame.
    EXPECT_LE(run.tookMs, c.durationMs + 2 * c.costMs);
    EXPECT_GE(run.tookMs, c.durationMs * 9 / 10);
    EXPECT_SAME_FRAME(run.shown.back().frame, kWhite);
    if (c.effect != 115) continue;
    const FadeStep step = chooseFadeStep(c.durationMs);
    int lastStep = -1;
    for (size_t i = 0; i + 1 < run.shown.size(); ++i) {
      const int alpha = qRed(at(run.shown[i].frame, 0, 0));
      // The step whose alpha this is, the first one at or after the last.
      int k = lastStep + 1;
      while (std::nearbyint(1 + step.q * k) < alpha && 1 + step.q * k < 255) ++k;
      ASSERT_EQ(std::nearbyint(1 + step.q * k), alpha) << "frame " << i << " is not a step after step " << lastStep;
      ASSERT_LT(1 + step.q * k, 255);
      // Not ahead of its time: the step is due when the frame's blend began.
      EXPECT_LE(int64_t(k) * step.d, run.shown[i].elapsedMs - kStartMs) << "frame " << i;
      lastStep = k;
    }
  }
}

// At 60 refreshes a second a crossfade's steps (every 10 ms at 2000 ms)
// come faster than the screen shows them: only the steps that reach the
// screen are blended, one per refresh, and (started early by what a frame
// takes) the screen still gets a new frame at nearly every refresh. The
// soft-edge wipe's band likewise.
TEST(FadeTiming, NoTwoBlendsForOneRefresh) {
  const QImage oldFrame = oldPicture(QSize(64, 36));
  const QImage newFrame = newPicture(QSize(64, 36));
  const TimingCase cases[] = {
      {115, 2000, 0, 1000.0 / 60},  {115, 2000, 4, 1000.0 / 60}, {115, 2000, 12, 1000.0 / 60},
      {116, 2000, 12, 1000.0 / 60}, {115, 4000, 8, 1000.0 / 30}, {117, 2000, 0, 1000.0 / 60},
      {117, 2000, 9, 1000.0 / 60},  {120, 2000, 12, 1000.0 / 60},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "effect " << c.effect << ", " << c.durationMs << " ms, frames of "
                                      << c.costMs << " ms, refresh " << c.intervalMs);
    const PacedRun run = runTransition(c.effect, c.durationMs, c.costMs, c.intervalMs, oldFrame, newFrame);
    EXPECT_EQ(run.made, static_cast<int>(run.shown.size())) << "blends made that never reached the screen";
    const double refreshes = static_cast<double>(run.tookMs) / c.intervalMs;
    EXPECT_GE(static_cast<double>(run.shown.size()), refreshes * 0.9);
    EXPECT_LE(run.tookMs, c.durationMs + 2 * c.costMs + 2);
    for (size_t i = 1; i + 1 < run.shown.size(); ++i) {
      EXPECT_GE(static_cast<double>(run.shown[i].elapsedMs - run.shown[i - 1].elapsedMs), c.intervalMs) << i;
    }
    EXPECT_SAME_FRAME(run.shown.back().frame, newFrame);
  }
}

// Skip and Abort still answer within a frame, also when the frames are slow
// and the runner waits for the screen.
TEST(FadeTiming, SkipEndsASlowFadeWithinAFrame) {
  for (const int effect : {115, 116, 117}) {
    for (const bool abort : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "effect " << effect << (abort ? ", abort" : ", skip"));
      const PacedRun run = runTransition(effect, 2000, 40, 1000.0 / 60, kBlack, kWhite, [abort](int shown, TransitionFlags& flags) {
        if (shown == 3) (abort ? flags.TransitionAbort : flags.TransitionSkip) = true;
      });
      ASSERT_EQ(run.shown.size(), 4u);  // three frames, then the final one
      EXPECT_SAME_FRAME(run.shown.back().frame, kWhite);
      EXPECT_LE(run.shown[3].elapsedMs - run.shown[2].elapsedMs, 40 + 1);
    }
  }
}

}  // namespace
}  // namespace trans
