#include "still_picture_tick.h"

#include "background_row.h"
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace slideshow {

StillPictureTick::StillPictureTick() : threads_(std::clamp(QThread::idealThreadCount(), 1, 2)) {}

StillPictureTick::~StillPictureTick() {
  if (prepared_.valid()) prepared_.wait();
}

void StillPictureTick::prepareImageFrame(const QImage& imageFrame, BilinearAffine::PaddedPicture padded) {
  if (prepared_.valid()) prepared_.wait();
  preparedKey_ = imageFrame.cacheKey();
  if (!padded.padded.isNull()) {
    // The last slide's picture is not drawn any more: its memory goes now.
    kernel_.releasePicture();
    std::promise<BilinearAffine::PaddedPicture> ready;
    ready.set_value(std::move(padded));
    prepared_ = ready.get_future();
    return;
  }
  // The ticks of the last slide are over: its picture's memory is reused.
  // The worker holds its own reference to the new pixels; nobody writes them.
  prepared_ = std::async(std::launch::async, [imageFrame, memory = kernel_.releasePicture()]() mutable {
    return BilinearAffine::pad(imageFrame, BilinearAffine::Edge::Clear, std::move(memory));
  });
}

void StillPictureTick::setImageFrame(const QImage& imageFrame) {
  if (prepared_.valid()) {
    BilinearAffine::PaddedPicture picture = prepared_.get();
    if (preparedKey_ == imageFrame.cacheKey() && !imageFrame.isNull()) {
      kernel_.adopt(std::move(picture));
      return;
    }
  }
  kernel_.setPicture(imageFrame);
}

void StillPictureTick::draw(QImage& buffer, const QImage& gifbackg, const QImage& imageFrame,
                            const SlowMotion& motion) {
  if (motion.settings().on() && kernel_.hasPicture()) {
    kernel_.draw(buffer, gifbackg, motion.transform(imageFrame.size()), threads_);
    return;
  }
  // Without slow motion the picture is blended at S, unscaled.
  if (!buffer.isDetached() || !copyBackground(gifbackg, buffer)) {
    buffer = isBackgroundRow(gifbackg, buffer.size()) ? fullBackground(gifbackg, buffer.size()) : gifbackg.copy();
  }
  if (imageFrame.isNull()) return;
  QPainter painter(&buffer);
  painter.drawImage(motion.S().topLeft(), imageFrame);
}

}  // namespace slideshow
