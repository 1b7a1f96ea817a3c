/*
 * Computes what a slide shows at a given moment without a window or real time. Each request builds
 * one private screen from the composed frame, starts a PictureAnimation on it and steps a manual
 * clock from tick to tick until the next one would pass the requested time. The screen's buffer is
 * then the result.
 */
#include "offline_slide.h"

#include "animation_pacer.h"
#include "display_surfaces.h"
#include "manual_clock.h"
#include "picture_animation.h"

#include <memory>

namespace slideshow {

// The package, frame and random source are held by reference and must outlive this object; the
// background is kept as an image of its own.
OfflineSlide::OfflineSlide(const package::SaverPackage& package, int itemIndex, const ComposedFrame& frame,
                           const QImage& background, Settings settings, platform::Random& random)
    : package_(package),
      itemIndex_(itemIndex),
      frame_(frame),
      background_(background),
      settings_(settings),
      random_(random) {}

QImage OfflineSlide::frameAt(int64_t atMs) {
  DisplaySurfaces surfaces;
  const QSize size = frame_.screencopy.size();
  surfaces.createFirstScreen(QRect(QPoint(0, 0), size), QImage(), std::make_unique<NullHardwareCanvas>(), 0);
  DisplaySurfaces::Screen& screen = surfaces.screen(0);
  screen.backg = background_;
  screen.BufferMain = frame_.screencopy;
  screen.lastFrame = screen.BufferMain;
  surfaces.gifbackg = background_;
  surfaces.ImageFrame = frame_.imageFrame;
  surfaces.setCurrentScreen(0);

  platform::ManualClock clock(0);
  PictureAnimation::Settings settings;
  settings.motion = {settings_.SlideZoomPan, settings_.SlideZoomTilt};
  settings.keyColour = settings_.keyColour;
  PictureAnimation::Hooks hooks;
  hooks.slideIntervalMs = [this] { return settings_.intervalMs; };
  hooks.drawStaticOverlays = staticOverlays_;
  PictureAnimation animation(surfaces, settings, random_, clock, hooks);
  animation.setPictureRect(frame_.pictureRect);
  if (frame_.animated) {
    // Unreadable bytes, or a GIF of one frame, leave no GIF loaded, and the slide then plays as a
    // still picture.
    if (const auto bytes = FrameComposer::itemBytes(package_, itemIndex_)) {
      animation.LoadGif(*bytes, GifAnimation::itemTreatment(package_, itemIndex_));
    }
  }
  // Comes after the picture rectangle, image layers and GIF are set: it picks GIF or slow motion
  // from them and starts the motion at clock time 0.
  animation.AnimateGif();

  // The window's timer: a still picture's frame depends only on the time of
  // the tick that drew it, so only the last one is drawn; a GIF's frames
  // move on at the ticks, so each one runs.
  const bool still = !animation.gif().loaded();
  AnimationPacer pacer;
  std::optional<int64_t> lastTick;
  int64_t now = 0;
  while (const auto delay = pacer.delayMs(now, animation.nextChangeMs())) {
    // A tick due exactly at the requested time still runs.
    if (now + *delay > atMs) break;
    now += *delay;
    clock.setMs(now);
    if (still) {
      lastTick = now;
    } else {
      animation.GifTimerTimer();
    }
    pacer.drew(now);
  }
  if (still && lastTick) {
    clock.setMs(*lastTick);
    animation.GifTimerTimer();
  }
  return surfaces.screen(0).BufferMain;
}

}  // namespace slideshow
