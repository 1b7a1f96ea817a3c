#pragma once

#include "clock.h"
#include "display_surfaces.h"
#include "bilinear_affine.h"
#include "gif_animation.h"
#include "random.h"
#include "slow_motion.h"
#include "still_picture_tick.h"

#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace slideshow {

// The animation of the slide on the current screen: an animated GIF steps
// through its frames, a still picture runs its slow motion, and every tick
// redraws the frame from its layers (background, picture, static overlays,
// animated overlays). The last tick of a slide captures the frame on screen
// as the screen's last frame, which the next transition starts from.
//
// Plain logic over the display surfaces on an injected clock: the window
// runs ticks from a timer paced by AnimationPacer, asking nextChangeMs()
// when the picture next changes.
class PictureAnimation {
 public:
  struct Settings {
    SlowMotion::Settings motion;     // SlideZoomPan, SlideZoomTilt
    bool KeepPreviousFrame = false;  // each captured frame also becomes the screen's background
    QRgb keyColour = 0;              // colour 1: what transparent GIF pixels take
    // GIF frames are prepared on a worker one frame ahead (the show), rather
    // than decoded by the tick that draws them (the offline renderer, tests
    // on a manual clock).
    bool decodeGifAhead = false;
  };

  struct Hooks {
    std::function<int()> slideIntervalMs;  // the slide timer's interval I
    std::function<bool()> transitionRunning;
    std::function<bool()> transitionAbort;
    // The static overlays (logo, label, news band), blended over the picture.
    std::function<void(QImage& frame)> drawStaticOverlays;
    // The overlay pass of the current screen and the pass over the others
    // (the animated overlays), after the capture when `capture` is set.
    std::function<void(QImage& frame, bool capture)> overlayPass;
    // When the animated overlays next change (nullopt: not before something else does).
    std::function<std::optional<int64_t>(int64_t nowMs)> overlaysNextChangeMs;
    std::function<void(int screen)> repaint;
    // The slide timer's watchdog, checked by every tick, and when it would
    // next find the timer late (where it applies and the timer runs).
    std::function<void()> timerWatchdog;
    std::function<std::optional<int64_t>()> timerWatchdogDueMs;
    // The animation started or stopped: the window's timer follows nextChangeMs().
    std::function<void()> scheduleChanged;
    std::function<void(const QString& line)> log;
  };

  PictureAnimation(DisplaySurfaces& surfaces, Settings settings, platform::Random& random,
                   const platform::Clock& clock, Hooks hooks);

  // The picture rectangle of the slide just composed on the current screen.
  void setPictureRect(const QRect& pictureRect) { pictureRect_ = pictureRect; }

  // LoadGif and the loading of an animated GIF item: the GIF of the slide
  // just composed, starting on frame 0 now. False when it has at most one
  // frame (it is then shown as a still picture) or cannot be read.
  bool LoadGif(const QByteArray& bytes, GifAnimation::FrameTreatment treatment = {});
  // Starts the animation of the slide just shown (at the first frame and
  // when a transition ends); refused while a transition runs.
  void AnimateGif();
  // One tick of the animation timer.
  void GifTimerTimer() { tick(false); }
  // Ends the animation of the current slide with one last tick that
  // captures the frame on screen (unless the show is being aborted).
  void StopGif();

  bool running() const { return running_; }
  // When the frame on screen next changes: at or before now when a tick
  // should draw as soon as it may, nullopt when nothing moves (no ticks
  // are needed until something starts the animation again).
  std::optional<int64_t> nextChangeMs() const;

  const SlowMotion& slowMotion() const { return motion_; }
  const GifAnimation& gif() const { return gif_; }
  // When a still slide is loaded: its picture is readied for the slow
  // motion on a worker while the transition runs, not when the motion
  // starts, unless `padded` (ImageFrame padded where it was composed) is it.
  void prepareStillPicture(BilinearAffine::PaddedPicture padded = {});
  StillPictureTick& stillPictureTick() { return still_; }

 private:
  void tick(bool stopping);
  void gifTick(QImage& buffer, bool stopping);
  bool drawEnlargedGifFrame(QImage& buffer, const QImage& background);
  void drawPreparedGifFrame(QImage& buffer, const QImage& background);
  bool enlargesOver(const QImage& buffer, const QImage& background) const;
  void drawWithKernel(QImage& buffer, const QImage& background, QSize frameSize);
  void finishFrame(QImage& buffer, bool stopping);
  void captureLastFrame(const QImage& frame, DisplaySurfaces::Screen& screen);
  bool animatesGif() const { return gif_.loaded() && gif_.frameCount() > 0; }
  // Whether StopGif's last tick captures the frame on screen as the last frame.
  bool capturesAtTheEnd() const;
  bool hasStillPicture() const;
  bool showsStillAsComposed() const;
  void redrawAsComposed();
  QImage* writableBuffer();
  void prepareBackground(QSize size);
  void say(const QString& line) const;

  DisplaySurfaces& surfaces_;
  Settings settings_;
  platform::Random& random_;
  const platform::Clock& clock_;
  Hooks hooks_;
  QRect pictureRect_;
  bool running_ = false;  // the animation timer is enabled
  SlowMotion motion_;
  GifAnimation gif_;
  StillPictureTick still_;
  BilinearAffine gifKernel_;
  qint64 gifKernelFrame_ = 0;  // the cache key of the GIF frame gifKernel_ holds
  QImage spare_;  // a former buffer of the screen, reused when the buffer is shared
};

}  // namespace slideshow
