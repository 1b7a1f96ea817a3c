#include "slide_timer.h"

#include "slide_timing.h"

namespace slideshow {

SlideTimer::SlideTimer(Sequencer& sequencer, SlideTimerHost& host, const platform::Clock& clock, Settings settings)
    : sequencer_(sequencer), host_(host), clock_(clock), settings_(settings), intervalMs_(kInitialSlideIntervalMs) {}

void SlideTimer::startShow() {
  const int first = sequencer_.chooseFirst();
  host_.LoadImage(first, settings_.desktopStart);
  // With desktop start the desktop is the first frame and the chosen item
  // comes in with a transition when the timer fires.
  if (!settings_.desktopStart) sequencer_.ChooseNextCounter();
  host_.nextItemChosen(sequencer_.next());

  const int items = sequencer_.itemCount();
  if (items == 0 || host_.videoPlaying()) return;  // the timer stays off
  intervalMs_ = settings_.desktopStart ? kImmediateIntervalMs : intervalForLastItem();
  // One item stays on screen (a Flash item alone is reloaded on the timer);
  // a paused presentation waits for Play.
  const bool off = (items == 1 && !host_.isFlashItem(0)) || (settings_.isPresentation && !IsPlaying_);
  SlideTimerStart_ = clock_.nowMs();
  started_ = true;
  setTimer(!off);
}

void SlideTimer::TimerTimer() {
  SlideTimerStart_ = clock_.nowMs();
  started_ = true;
  setTimer(false);
  if (host_.transitionAbort()) {
    host_.FinishScreenSaver();
    return;
  }
  host_.stopPictureAnimation();
  if (host_.flashItemShown()) host_.closeFlashItem();
  host_.LoadImage(sequencer_.next(), false);
  sequencer_.ChooseNextCounter();
  host_.nextItemChosen(sequencer_.next());
  intervalMs_ = intervalForLastItem();

  const bool holdTimer = sequencer_.itemCount() < 2 || host_.videoPlaying() || host_.transitionRunning() ||
                         (settings_.isPresentation && !IsPlaying_);
  if (!holdTimer) {
    StartSlideTimer();
  } else if (!host_.transitionRunning()) {
    // A transition that ended at once (no worker) has already restarted the
    // timer; the cases above want it off until something else starts it.
    setTimer(false);
  }
  // A running transition starts the timer from RestartTimer when it ends.
  if (singleFlashItem()) StartSlideTimer();
}

void SlideTimer::RestartTimer() {
  if (host_.transitionAbort()) {
    host_.FinishScreenSaver();
    host_.debugLog(QStringLiteral("Displaying exit banner"));
    host_.showExitBanner();
    return;
  }
  host_.notifySlideChanged();
  if (nextAtOnce_) {
    // Next or Back cut this transition short: the chosen item comes now.
    nextAtOnce_ = false;
    intervalMs_ = kImmediateIntervalMs;
    StartSlideTimer();
    host_.restorePaintHandlers();
    host_.startPictureAnimation();
    return;
  }
  // One item changes nothing: its slide stays until Next, Back or Play
  // (a Flash item alone is reloaded on the timer).
  const bool oneStillItem = sequencer_.itemCount() < 2 && !singleFlashItem();
  if (!(settings_.isPresentation && !IsPlaying_) && !oneStillItem) StartSlideTimer();
  host_.restorePaintHandlers();
  host_.startPictureAnimation();
}

void SlideTimer::itemsAdded(int previousCount) {
  if (previousCount != 1 || sequencer_.itemCount() < 2 || !started_ || enabled_) return;
  if (singleFlashItem() || host_.transitionRunning() || host_.videoPlaying() ||
      (settings_.isPresentation && !IsPlaying_)) {
    return;  // what ends those starts the timer as usual
  }
  intervalMs_ = intervalForLastItem();
  StartSlideTimer();
}

void SlideTimer::StartSlideTimer() {
  SlideTimerStart_ = clock_.nowMs();
  started_ = true;
  setTimer(true);
}

void SlideTimer::stopSlideTimer() { setTimer(false); }

void SlideTimer::startImmediately() {
  intervalMs_ = kImmediateIntervalMs;
  StartSlideTimer();
}

void SlideTimer::Suspend() {
  if (IsSuspended_) return;
  IsSuspended_ = true;
  apply();
}

void SlideTimer::Resume() {
  if (!IsSuspended_) return;
  IsSuspended_ = false;
  // The interval counts again from here: the slide was on screen behind the password box.
  if (enabled_) StartSlideTimer();
}

void SlideTimer::next() {
  host_.stopPictureAnimation();
  chosenItemAtOnce();
}

void SlideTimer::back() {
  sequencer_.stepBack();
  chosenItemAtOnce();
}

// A running transition is cut short and its end (RestartTimer) brings the
// item; otherwise the timer fires at once.
void SlideTimer::chosenItemAtOnce() {
  if (host_.transitionRunning()) {
    host_.setTransitionSkip();
    nextAtOnce_ = true;
    setTimer(false);
    return;
  }
  intervalMs_ = kImmediateIntervalMs;
  StartSlideTimer();
}

void SlideTimer::play() {
  IsPlaying_ = true;
  if (host_.transitionRunning()) return;  // its end starts the timer
  intervalMs_ = kImmediateIntervalMs;
  StartSlideTimer();
}

void SlideTimer::pause() {
  IsPlaying_ = false;
  setTimer(false);
  host_.setTransitionSkip();
}

void SlideTimer::animationTick() {
  if (!settings_.watchdog) return;
  if (timerWatchdogDue(timerEnabled(), started_, SlideTimerStart_, intervalMs_, clock_.nowMs())) TimerTimer();
}

int SlideTimer::intervalForLastItem() const {
  const int last = host_.lastItem();
  const bool valid = last >= 0 && last < sequencer_.itemCount();
  return slideIntervalMs(settings_.seconds, valid ? host_.itemDuration(last) : -1);
}

bool SlideTimer::singleFlashItem() const { return sequencer_.itemCount() == 1 && host_.isFlashItem(0); }

void SlideTimer::setTimer(bool enabled) {
  enabled_ = enabled;
  apply();
}

// The system timer follows: on with the interval from now, or off. While
// suspended it stays off; what the show asked for waits for Resume.
void SlideTimer::apply() { host_.applySlideTimer(enabled_ && !IsSuspended_, intervalMs_); }

}  // namespace slideshow
