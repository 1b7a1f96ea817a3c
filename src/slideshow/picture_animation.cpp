#include "picture_animation.h"

#include "background_row.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstring>
#include <utility>

namespace slideshow {

PictureAnimation::PictureAnimation(DisplaySurfaces& surfaces, Settings settings, platform::Random& random,
                                   const platform::Clock& clock, Hooks hooks)
    : surfaces_(surfaces),
      settings_(settings),
      random_(random),
      clock_(clock),
      hooks_(std::move(hooks)),
      motion_(settings.motion) {}

void PictureAnimation::say(const QString& line) const {
  if (hooks_.log) hooks_.log(line);
}

bool PictureAnimation::LoadGif(const QByteArray& bytes, GifAnimation::FrameTreatment treatment) {
  // The slide's animation has been stopped before it was composed; a
  // running one is stopped here (which also drops its ImageFrame).
  if (running_) StopGif();
  gif_.setDecoding(settings_.decodeGifAhead ? GifAnimation::Decoding::Ahead : GifAnimation::Decoding::Synchronous);
  if (!gif_.load(bytes, settings_.keyColour, std::move(treatment))) return false;
  if (gif_.frameCount() <= 1) {
    gif_.clear();
    return false;
  }
  gif_.start(clock_.nowMs(), pictureRect_.size());
  return true;
}

void PictureAnimation::prepareStillPicture(BilinearAffine::PaddedPicture padded) {
  if (settings_.motion.on() && !surfaces_.ImageFrame.isNull()) {
    still_.prepareImageFrame(surfaces_.ImageFrame, std::move(padded));
  }
}

bool PictureAnimation::hasStillPicture() const {
  const int screen = surfaces_.currentScreen();
  return !surfaces_.ImageFrame.isNull() && screen < surfaces_.screenCount() &&
         !surfaces_.screen(screen).BufferMain.isNull();
}

void PictureAnimation::AnimateGif() {
  // The end of the transition calls it again.
  if (hooks_.transitionRunning && hooks_.transitionRunning()) return;
  const int64_t started = clock_.nowMs();
  if ((!gif_.loaded() || gif_.frameCount() <= 1) && hasStillPicture()) {
    const QImage& buffer = surfaces_.screen(surfaces_.currentScreen()).BufferMain;
    motion_.start(pictureRect_, buffer.height(), random_, started);
    prepareBackground(buffer.size());
    // Without slow motion the picture is only ever blended at its place.
    if (settings_.motion.on()) {
      still_.setImageFrame(surfaces_.ImageFrame);
      // The ticks draw from the kernel's copy: ImageFrame becomes a view of
      // it, and the picture is held once, not twice.
      const QImage view = still_.kernel().pictureView();
      if (view.size() == surfaces_.ImageFrame.size()) surfaces_.ImageFrame = view;
    }
  } else if (animatesGif() && surfaces_.currentScreen() < surfaces_.screenCount()) {
    prepareBackground(surfaces_.screen(surfaces_.currentScreen()).BufferMain.size());
  }
  running_ = true;
  say(QStringLiteral("Time taken to AnimateGif: ") + QString::number(clock_.nowMs() - started));
  if (hooks_.scheduleChanged) hooks_.scheduleChanged();
}

bool PictureAnimation::capturesAtTheEnd() const {
  return animatesGif() || settings_.motion.on() || settings_.KeepPreviousFrame;
}

void PictureAnimation::StopGif() {
  // A still picture that does not move is on screen as its slide showed it,
  // and the screen's last frame is already that picture: a last tick would
  // only draw it again, a full frame at the moment of the slide change.
  if (running_ && capturesAtTheEnd() && !(hooks_.transitionAbort && hooks_.transitionAbort())) tick(true);
  // A last frame given up to the ticks and not captured again (an aborted
  // show) is the frame on screen.
  const int current = surfaces_.currentScreen();
  if (current < surfaces_.screenCount()) {
    DisplaySurfaces::Screen& shown = surfaces_.screen(current);
    if (shown.lastFrame.isNull() && !shown.BufferMain.isNull()) shown.lastFrame = shown.BufferMain;
  }
  // The buffer this slide gives up becomes the spare, in place of the older
  // one: the next slide's transition still holds it as its old frame, and
  // once that ends nobody else does, so the next slide's ticks write into
  // memory already touched and one frame fewer is alive meanwhile.
  const int screen = surfaces_.currentScreen();
  if (!spare_.isNull() && screen < surfaces_.screenCount()) {
    const QImage& given = surfaces_.screen(screen).BufferMain;
    if (!given.isNull()) spare_ = given;
  }
  running_ = false;
  gif_.clear();
  surfaces_.ImageFrame = QImage();
  surfaces_.stillAsComposed = false;
  if (hooks_.scheduleChanged) hooks_.scheduleChanged();
}

std::optional<int64_t> PictureAnimation::nextChangeMs() const {
  if (!running_ || (hooks_.transitionRunning && hooks_.transitionRunning())) return std::nullopt;
  const int64_t now = clock_.nowMs();
  std::optional<int64_t> next;
  if (animatesGif()) {
    next = gif_.nextChangeMs(now);
  } else if (hasStillPicture() && hooks_.slideIntervalMs && motion_.moving(now, hooks_.slideIntervalMs())) {
    next = now;
  }
  const auto earliest = [&next](std::optional<int64_t> other) {
    if (other) next = next ? std::min(*next, *other) : *other;
  };
  if (hooks_.overlaysNextChangeMs) earliest(hooks_.overlaysNextChangeMs(now));
  // A tick checks the slide timer even when nothing on the slide moves.
  if (hooks_.timerWatchdogDueMs) earliest(hooks_.timerWatchdogDueMs());
  return next;
}

// gifbackg is drawn under the picture by every tick: opaque and of the
// buffer's size, made so once per slide rather than per tick.
void PictureAnimation::prepareBackground(QSize size) {
  QImage& background = surfaces_.gifbackg;
  if (background.size() == size && background.format() == QImage::Format_RGB32) return;
  if (isBackgroundRow(background, size)) return;
  QImage fitted(size, QImage::Format_RGB32);
  if (fitted.isNull()) return;
  fitted.fill(Qt::black);
  if (!background.isNull()) {
    QPainter painter(&fitted);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, background.convertToFormat(QImage::Format_RGB32));
  }
  background = std::move(fitted);
}

// The current screen's buffer, ready to be drawn over. A buffer that shares
// its pixels (the last frame holds them after the first frame or a
// transition) would be copied on the first write. When the slide's end
// captures the frame on screen as the last frame anyway, the last frame
// gives its pixels up to the ticks instead: one frame fewer is held while
// the slide moves (the next transition starts from the capture). Otherwise
// the buffer is swapped for a former one whose pixels nobody holds any
// more, so no tick touches fresh memory.
QImage* PictureAnimation::writableBuffer() {
  const int screen = surfaces_.currentScreen();
  if (screen >= surfaces_.screenCount()) return nullptr;
  DisplaySurfaces::Screen& shown = surfaces_.screen(screen);
  QImage& buffer = shown.BufferMain;
  if (buffer.isNull()) return nullptr;
  if (!buffer.isDetached() && capturesAtTheEnd() && !shown.lastFrame.isNull() &&
      shown.lastFrame.constBits() == std::as_const(buffer).constBits()) {
    shown.lastFrame = QImage();
    spare_ = QImage();
  }
  if (!buffer.isDetached()) {
    if (spare_.size() == buffer.size() && spare_.format() == buffer.format() && spare_.isDetached()) {
      std::swap(buffer, spare_);
    } else {
      QImage fresh(buffer.size(), buffer.format());
      if (fresh.isNull()) return nullptr;
      spare_ = std::exchange(buffer, std::move(fresh));
    }
  }
  return &buffer;
}

void PictureAnimation::tick(bool stopping) {
  // The transition draws the frames of its screen itself.
  if (!stopping && hooks_.transitionRunning && hooks_.transitionRunning()) return;
  if (animatesGif()) {
    // Decoding ahead, the screen keeps the composed frame until frame 0 is ready.
    if (gif_.decodesAhead() && !stopping) gif_.advance(clock_.nowMs());
    const bool drawable = !gif_.decodesAhead() || gif_.preparedFrame().index >= 0;
    if (drawable) {
      if (QImage* buffer = writableBuffer()) gifTick(*buffer, stopping);
    }
  } else if (hasStillPicture()) {
    if (!stopping && hooks_.slideIntervalMs) motion_.advance(clock_.nowMs(), hooks_.slideIntervalMs());
    if (QImage* buffer = writableBuffer()) {
      still_.draw(*buffer, surfaces_.gifbackg, surfaces_.ImageFrame, motion_);
      finishFrame(*buffer, stopping);
    }
  } else if (showsStillAsComposed()) {
    redrawAsComposed();
  }
  if (!stopping && hooks_.timerWatchdog) hooks_.timerWatchdog();
}

bool PictureAnimation::showsStillAsComposed() const {
  const int screen = surfaces_.currentScreen();
  if (!surfaces_.stillAsComposed || animatesGif() || settings_.motion.on() || screen >= surfaces_.screenCount()) {
    return false;
  }
  const DisplaySurfaces::Screen& shown = surfaces_.screen(screen);
  return !shown.BufferMain.isNull() && shown.lastFrame.size() == shown.BufferMain.size() &&
         shown.lastFrame.format() == shown.BufferMain.format();
}

// The slide as it was composed, with its static overlays, is the screen's last
// frame: the overlays' tick starts from a copy of it, where a picture that
// moves is drawn again.
void PictureAnimation::redrawAsComposed() {
  const int screen = surfaces_.currentScreen();
  QImage* buffer = writableBuffer();
  if (!buffer) return;
  const QImage& composed = surfaces_.screen(screen).lastFrame;
  if (composed.constBits() != std::as_const(*buffer).constBits()) {
    const size_t bytes = size_t(buffer->width()) * size_t(buffer->depth() / 8);
    for (int y = 0; y < buffer->height(); ++y) std::memcpy(buffer->scanLine(y), composed.constScanLine(y), bytes);
  }
  if (hooks_.overlayPass) hooks_.overlayPass(*buffer, false);
  if (hooks_.repaint) hooks_.repaint(screen);
}

void PictureAnimation::gifTick(QImage& buffer, bool stopping) {
  const QImage& background = surfaces_.gifbackg;
  if (gif_.decodesAhead()) {
    drawPreparedGifFrame(buffer, background);
    finishFrame(buffer, stopping);
    return;
  }
  // The last tick shows the frame that is on screen: it does not move on.
  if (!stopping) gif_.advance(clock_.nowMs());
  if (drawEnlargedGifFrame(buffer, background)) {
    finishFrame(buffer, stopping);
    return;
  }
  if (!copyBackground(background, buffer)) buffer.fill(Qt::black);
  const QImage& frame = gif_.frameToDraw(pictureRect_.size());
  if (!frame.isNull()) {
    QPainter painter(&buffer);
    painter.drawImage(pictureRect_.topLeft(), frame);
  }
  finishFrame(buffer, stopping);
}

// A GIF enlarged to its rectangle (the usual case: a small animation on a
// large screen) is scaled and laid over the background in one pass of the
// bilinear kernel, on the tick's threads, with the frame's edge pixels
// repeated like a smooth scaling does. A GIF drawn smaller is scaled once per
// frame with area averaging instead.
bool PictureAnimation::enlargesOver(const QImage& buffer, const QImage& background) const {
  return (background.size() == buffer.size() || isBackgroundRow(background, buffer.size())) &&
         background.format() == QImage::Format_RGB32 && buffer.format() == QImage::Format_RGB32 &&
         !pictureRect_.isEmpty();
}

bool PictureAnimation::drawEnlargedGifFrame(QImage& buffer, const QImage& background) {
  if (!enlargesOver(buffer, background)) return false;
  const QImage& frame = gif_.currentFrame();
  if (frame.isNull() || frame.width() > pictureRect_.width() || frame.height() > pictureRect_.height()) return false;
  if (frame.cacheKey() != gifKernelFrame_) {
    gifKernel_.setPicture(frame, BilinearAffine::Edge::Repeated);
    gifKernelFrame_ = frame.cacheKey();
  }
  if (!gifKernel_.hasPicture()) return false;
  drawWithKernel(buffer, background, frame.size());
  return true;
}

void PictureAnimation::drawWithKernel(QImage& buffer, const QImage& background, QSize frameSize) {
  const double scaleX = double(pictureRect_.width()) / frameSize.width();
  const double scaleY = double(pictureRect_.height()) / frameSize.height();
  const QTransform placement =
      QTransform::fromScale(scaleX, scaleY) * QTransform::fromTranslate(pictureRect_.x(), pictureRect_.y());
  gifKernel_.draw(buffer, background, placement, still_.threads(), pictureRect_);
}

// Decoding ahead, the frame comes ready to draw: a padded one is taken by
// the kernel as it is (no copy), a scaled one is laid over the background.
void PictureAnimation::drawPreparedGifFrame(QImage& buffer, const QImage& background) {
  const PreparedGifFrame& frame = gif_.preparedFrame();
  if (!frame.padded.padded.isNull() && enlargesOver(buffer, background)) {
    if (frame.padded.padded.cacheKey() != gifKernelFrame_) {
      gifKernel_.adopt(frame.padded);
      gifKernelFrame_ = frame.padded.padded.cacheKey();
    }
    if (gifKernel_.hasPicture()) {
      drawWithKernel(buffer, background, gifKernel_.pictureSize());
      return;
    }
  }
  if (!copyBackground(background, buffer)) buffer.fill(Qt::black);
  const QImage& drawn = gif_.frameToDraw(pictureRect_.size());
  if (!drawn.isNull()) {
    QPainter painter(&buffer);
    painter.drawImage(pictureRect_.topLeft(), drawn);
  }
}

void PictureAnimation::finishFrame(QImage& buffer, bool stopping) {
  if (hooks_.drawStaticOverlays) hooks_.drawStaticOverlays(buffer);
  const int screen = surfaces_.currentScreen();
  if (stopping) captureLastFrame(buffer, surfaces_.screen(screen));
  if (hooks_.overlayPass) hooks_.overlayPass(buffer, stopping);
  if (hooks_.repaint) hooks_.repaint(screen);
}

// The frame without the animated overlays becomes the screen's last frame,
// shared rather than copied: the next slide gives the screen a new buffer,
// and any later drawing on this one (the animated overlays right after)
// detaches it first.
void PictureAnimation::captureLastFrame(const QImage& frame, DisplaySurfaces::Screen& screen) {
  screen.lastFrame = frame;
  if (!settings_.KeepPreviousFrame) return;
  if (screen.backg.size() == frame.size() || isBackgroundRow(screen.backg, frame.size())) {
    screen.backg = frame;
  } else if (!screen.backg.isNull()) {
    QPainter painter(&screen.backg);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, frame);
  }
}

}  // namespace slideshow
