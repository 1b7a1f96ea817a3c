#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

#include <functional>

namespace show {

// What the show asks of the window(s) that put it on screen. The window
// owns the Qt windows and the system timers; the show owns what they show.
class ShowView {
 public:
  virtual ~ShowView() = default;

  // Screen `screen`'s window paints again: the whole window for an empty
  // region, else only the region (a transition frame changes a few parts).
  // `now`: at once (a transition worker waits for the frame to be shown).
  virtual void repaintScreen(int screen, const QRegion& region, bool now) = 0;
  // The slide timer: (re)start it with `intervalMs` from now, or stop it.
  virtual void applySlideTimer(bool enabled, int intervalMs) = 0;
  // The animation started or stopped: the animation timer looks again at
  // when the next redraw is due.
  virtual void animationScheduleChanged() = 0;
  // Makes frames (RGB32) that the windows show without copying them (shared
  // memory), callable on any thread; it may give a null image. Unset: the
  // transition's frames are plain images.
  virtual std::function<QImage(QSize)> frameBufferMaker() { return {}; }
  // The show asks to end (the slide timer's last item, a password-less end).
  virtual void finishShow() = 0;
};

}  // namespace show
