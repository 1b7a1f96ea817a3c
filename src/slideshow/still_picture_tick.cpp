/*
 * Repaints the buffer in one of two ways: the kernel draws background and picture through the
 * motion's transform, or the background is copied and the picture painted over it unscaled. The
 * kernel takes part only with slow motion on and after setImageFrame has given it a picture.
 */
#include "still_picture_tick.h"

#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace slideshow {

StillPictureTick::StillPictureTick() : threads_(std::clamp(QThread::idealThreadCount(), 1, 2)) {}

void StillPictureTick::setImageFrame(const QImage& imageFrame) { kernel_.setPicture(imageFrame); }

void StillPictureTick::draw(QImage& buffer, const QImage& gifbackg, const QImage& imageFrame,
                            const SlowMotion& motion) {
  if (motion.settings().on() && kernel_.hasPicture()) {
    // Only the size of imageFrame counts here; the kernel draws the picture it was given earlier.
    kernel_.draw(buffer, gifbackg, motion.transform(imageFrame.size()), threads_);
    return;
  }
  // Without slow motion the picture is blended at S, unscaled.
  if (buffer.size() != gifbackg.size() || buffer.format() != gifbackg.format() || !buffer.isDetached()) {
    buffer = gifbackg.copy();
  } else {
    for (int y = 0; y < buffer.height(); ++y) {
      std::memcpy(buffer.scanLine(y), gifbackg.constScanLine(y), size_t(buffer.bytesPerLine()));
    }
  }
  if (imageFrame.isNull()) return;
  QPainter painter(&buffer);
  painter.drawImage(motion.S().topLeft(), imageFrame);
}

}  // namespace slideshow
