/*
 * Plays one transition from start to end inside a single call and keeps the resulting picture in
 * memory. run() ties a presenter, a surface and an environment to one local clock and hands them
 * to ExecuteTransition; whenever a frame is presented, the presenter updates its bitmap and calls
 * the lambda in run(), which counts the frame, informs the observer and then moves the clock.
 * frameAt() is such a run with an observer that keeps copies of the screen and stops the run once
 * the wanted time has passed.
 */
#include "offline_transition.h"

#include "manual_clock.h"
#include "random.h"
#include "transition_environment.h"
#include "transition_execute.h"
#include "transition_surface.h"

#include <cmath>
#include <utility>

namespace trans {

namespace {

// Keeps a screen bitmap the way a window keeps what was painted on it.
class ScreenPresenter : public FramePresenter {
 public:
  ScreenPresenter(QImage screen, std::function<void()> afterFrame)
      : screen_(std::move(screen)), afterFrame_(std::move(afterFrame)) {}

  void presentFrame(const QImage& workFrame, const std::vector<EdgeRect>& changed) override {
    for (const EdgeRect& rect : changed) copyPart(workFrame, rect, screen_, rect);
    afterFrame_();
  }
  // A frame its runner redraws becomes the screen by a flip of buffers: the
  // former screen differs from it where it changed.
  bool adoptFrame(QImage& frame, const std::vector<EdgeRect>& changed, std::vector<EdgeRect>& stale) override {
    // After the swap the caller holds the former screen as its frame, so both buffers must agree
    // in size and format.
    if (frame.size() != screen_.size() || frame.format() != screen_.format()) return false;
    std::swap(screen_, frame);
    stale = changed;
    afterFrame_();
    return true;
  }
  const QImage& screen() const { return screen_; }

 private:
  QImage screen_;
  std::function<void()> afterFrame_;
};

}  // namespace

OfflineTransition::OfflineTransition(const QImage& oldFrame, const QImage& newFrame, Options options)
    : oldFrame_(oldFrame), newFrame_(newFrame), options_(options) {}

QImage OfflineTransition::run(const FrameObserver& observer) {
  platform::ManualClock clock(1000);
  platform::Random random(options_.seed);
  const double frameMs = options_.fps > 0 ? 1000.0 / options_.fps : 0;
  double carried = 0;  // fractions of a millisecond between frames
  const int64_t start = clock.nowMs();
  // An abort or skip set through flags() before the run is dropped here; the observer can set one
  // while it runs.
  flags_.TransitionAbort = false;
  flags_.TransitionSkip = false;
  flags_.TransitionRunning = true;
  presentedFrames_ = 0;

  QImage screen = oldFrame_.convertToFormat(QImage::Format_RGB32);
  if (screen.size() != newFrame_.size()) {
    QImage sized(newFrame_.size(), QImage::Format_RGB32);
    sized.fill(Qt::black);
    copyPart(screen, EdgeRect{0, 0, screen.width(), screen.height()}, sized,
             EdgeRect{0, 0, screen.width(), screen.height()});
    screen = sized;
  }
  // The lambda needs the presenter that is constructed from it, so it goes through this pointer,
  // which is set before the first frame can arrive.
  ScreenPresenter* presenterPtr = nullptr;
  ScreenPresenter presenter(screen, [&] {
    ++presentedFrames_;
    if (observer) observer(clock.nowMs() - start, presenterPtr->screen(), flags_);
    carried += frameMs;
    // The clock takes whole milliseconds: at 60 fps the first frame advances it by 16 and carries
    // about 0.67, the second by 17 and carries about 0.33. With fps at 0 or below, frames take no
    // time.
    const auto whole = static_cast<int64_t>(std::floor(carried));
    carried -= static_cast<double>(whole);
    clock.advanceMs(whole);
  });
  presenterPtr = &presenter;
  TransitionSurface surface(newFrame_, oldFrame_, presenter);
  const TransitionEnvironment environment{clock, [&clock](int ms) { clock.advanceMs(ms); }, flags_, random,
                                          options_.durationMs};
  ExecuteTransition(options_.effect, surface, environment);
  flags_.TransitionRunning = false;
  elapsedMs_ = clock.nowMs() - start;
  return presenter.screen();
}

QImage OfflineTransition::frameAt(int64_t atMs) {
  QImage shown;
  run([&](int64_t elapsed, const QImage& screen, TransitionFlags& flags) {
    if (elapsed <= atMs) {
      // Later frames overwrite earlier ones: with frames at 0, 16 and 33 ms and atMs 20, the one
      // from 16 stays.
      shown = screen.copy();
    } else {
      // Nothing later can change the answer: end without the final frame.
      flags.SkipFinalFrame = true;
      flags.TransitionAbort = true;
    }
  });
  if (shown.isNull()) shown = oldFrame_.convertToFormat(QImage::Format_RGB32);
  return shown;
}

}  // namespace trans
