#include "tss_window.h"

#include "animation_timer.h"
#include "debug_log.h"
#include "frame_composer.h"
#include "gif_animation.h"
#include "slide_timing.h"
#include "system_clock.h"

#include <QScreen>

// The animation of the shown slide: the slow motion of a still picture or
// the frames of an animated GIF, redrawn by GifTimer while something moves.
namespace shell {

void TSSWindow::createPictureAnimation() {
  const package::PackageHeader& header = data_.package.header;
  slideshow::PictureAnimation::Settings settings;
  settings.motion = {header.SlideZoomPan, header.SlideZoomTilt};
  settings.KeepPreviousFrame = header.KeepPreviousFrame;
  settings.keyColour = loader_->composer().settings().colour1;
  slideshow::PictureAnimation::Hooks hooks;
  hooks.slideIntervalMs = [this] {
    return slideTimer_ ? slideTimer_->intervalMs() : slideshow::kInitialSlideIntervalMs;
  };
  hooks.transitionRunning = [this] { return flags_.TransitionRunning.load(); };
  hooks.transitionAbort = [this] { return flags_.TransitionAbort.load(); };
  hooks.drawStaticOverlays = [this](QImage& frame) {
    if (loader_) loader_->overlays().drawStaticOverlays(frame);
  };
  hooks.repaint = [this](int screen) { repaintScreen(screen); };
  hooks.timerWatchdog = [this] {
    if (slideTimer_) slideTimer_->animationTick();
  };
  hooks.timerWatchdogDueMs = [this]() -> std::optional<int64_t> {
    if (!slideTimer_ || !slideTimer_->settings().watchdog || !slideTimer_->timerEnabled()) return std::nullopt;
    return slideTimer_->slideTimerStartMs() + slideTimer_->intervalMs() + slideshow::kWatchdogSlackMs + 1;
  };
  hooks.scheduleChanged = [this] {
    if (animationTimer_ != nullptr) animationTimer_->reschedule();
  };
  hooks.log = [](const QString& line) { platform::DebugLog(line); };
  animation_ = std::make_unique<slideshow::PictureAnimation>(surfaces_, settings, random_, platform::systemClock(),
                                                             std::move(hooks));
  animationTimer_ = new AnimationTimer(*animation_, platform::systemClock(), this);
  // One redraw per displayed frame of the screen the show runs on.
  animationTimer_->setRefreshRate(screen() != nullptr ? screen()->refreshRate() : 0.0);
}

// The slide LoadImage just composed: its picture rectangle, and for an
// animated GIF item the GIF reader starting on frame 0.
void TSSWindow::prepareSlideAnimation(int index, const slideshow::SlideLoader::Result& result) {
  if (!animation_ || !result.composed || result.desktop || !loader_) return;
  const slideshow::ComposedFrame& frame = loader_->lastComposed();
  animation_->setPictureRect(frame.pictureRect);
  if (!frame.animated) return;
  if (const auto bytes = slideshow::FrameComposer::itemBytes(data_.package, index)) {
    animation_->LoadGif(*bytes, slideshow::GifAnimation::itemTreatment(data_.package, index));
  }
}

// AnimateGif: after the first frame and when a transition has ended.
void TSSWindow::startPictureAnimation() {
  if (animation_) animation_->AnimateGif();
}

// StopGif: the last tick captures the frame on screen as its last frame.
void TSSWindow::stopPictureAnimation() {
  if (animation_) animation_->StopGif();
}

}  // namespace shell
