#pragma once

#include "clock.h"
#include "sequencer.h"

#include <QString>

#include <cstdint>

namespace slideshow {

// What the slide timer needs from the window that runs the show. The window
// owns the system timer and follows applySlideTimer(); everything else is
// the show's state and the steps of a slide change. Defaults stand for the
// parts that do nothing yet (Flash and video items, overlays, the banner).
class SlideTimerHost {
 public:
  virtual ~SlideTimerHost() = default;

  // The system timer: (re)start it with `intervalMs` from now, or stop it.
  virtual void applySlideTimer(bool enabled, int intervalMs) = 0;
  // Compose item `index` (−1: none) and show it: the first frame directly,
  // later ones through StartTransition, whose completion handler calls
  // SlideTimer::RestartTimer (at once when no transition worker started).
  virtual void LoadImage(int index, bool desktopStart) = 0;
  virtual void FinishScreenSaver() = 0;
  // The index of the item loaded last (Flash and video included), −1 before any.
  virtual int lastItem() const = 0;
  // The item's Duration in seconds (−1 when it has none).
  virtual int itemDuration(int index) const = 0;

  // The flags shared with the transition worker.
  virtual bool transitionRunning() const { return false; }
  virtual bool transitionAbort() const { return false; }
  virtual void setTransitionSkip() {}

  virtual void stopPictureAnimation() {}
  virtual void startPictureAnimation() {}
  virtual bool flashItemShown() const { return false; }
  // Closes the Flash item on screen and repaints every screen window.
  virtual void closeFlashItem() {}
  virtual bool isFlashItem(int /*index*/) const { return false; }
  virtual bool videoPlaying() const { return false; }
  // The overlays lay themselves out for the new slide (NotifyOverlays false).
  virtual void notifySlideChanged() {}
  // The item the next timer will load is known (the sequencer has chosen it).
  virtual void nextItemChosen(int /*index*/) {}
  // The screen windows paint their buffers again after a transition.
  virtual void restorePaintHandlers() {}
  virtual void showExitBanner() {}
  virtual void debugLog(const QString& /*line*/) {}
};

// The slide timer's rules: when the next item is loaded and when the timer
// runs. Plain logic on an injected clock; the window wires a system timer to
// applySlideTimer() and calls TimerTimer() when it fires.
class SlideTimer {
 public:
  struct Settings {
    int seconds = 5;            // "Seconds"
    bool desktopStart = false;  // "DesktopStart"
    bool isPresentation = false;
    bool watchdog = false;      // timerWatchdogApplies(GetOSVersionId())
  };

  SlideTimer(Sequencer& sequencer, SlideTimerHost& host, const platform::Clock& clock, Settings settings);

  // The start of the show: the first frame, the first choice, the first timer.
  void startShow();
  // The slide timer fired.
  void TimerTimer();
  // A transition ended (its completion handler), or none could start.
  void RestartTimer();
  void StartSlideTimer();
  void stopSlideTimer();
  // A movie item ended by itself: the next item comes at once.
  void startImmediately();
  // While the password is asked for, the slide timer holds; Resume brings
  // back the state it would have had.
  void Suspend();
  void Resume();
  // The presentation controls' Next and Back: the chosen item comes at once.
  // A running transition is cut short and its end brings the item; the
  // user-interface thread never waits for the worker, which is itself
  // waiting for that thread to show its frames.
  void next();
  void back();
  // Play: the next item at once; Pause: no further items, a running
  // transition ends at once.
  void play();
  void pause();
  // Items joined the show (a media update) and the sequencer counts them:
  // a show that held its one still item starts its timer, so the new items
  // get their turn.
  void itemsAdded(int previousCount);
  // An animation tick: fires a slide timer that is late (where the watchdog applies).
  void animationTick();

  bool timerEnabled() const { return enabled_ && !IsSuspended_; }
  int intervalMs() const { return intervalMs_; }
  int64_t slideTimerStartMs() const { return SlideTimerStart_; }
  bool IsPlaying() const { return IsPlaying_; }
  bool IsSuspended() const { return IsSuspended_; }
  const Settings& settings() const { return settings_; }

 private:
  int intervalForLastItem() const;
  bool singleFlashItem() const;
  void chosenItemAtOnce();
  void setTimer(bool enabled);
  void apply();

  Sequencer& sequencer_;
  SlideTimerHost& host_;
  const platform::Clock& clock_;
  Settings settings_;
  bool enabled_ = false;  // what the show asks for; off in fact while suspended
  int intervalMs_;
  int64_t SlideTimerStart_ = 0;
  bool started_ = false;  // SlideTimerStart_ has been set
  bool IsPlaying_ = true;
  bool IsSuspended_ = false;
  bool nextAtOnce_ = false;  // Next or Back cut a transition short: its end brings the item
};

}  // namespace slideshow
