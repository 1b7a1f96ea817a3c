/*
 * Turns animation bytes into single keyed and treated frames by one of two routes. open() picks
 * the route from the detected format, and at most one of reader_ and avif_ is set afterwards;
 * after a failed open neither is, so nothing can be read. On the reader_ route, read() steps
 * forward from readIndex_ and goes back only through reopen(), while the avif_ route fetches a
 * frame by index. Both fill the caller's delays and check the stop flag held by buffer_.
 */
#include "gif_frame_reader.h"

#include "picture_budget.h"
#include "picture_decoder.h"
#include "stderr_capture.h"

#include <algorithm>

namespace slideshow {
namespace {

// Pixels the GIF leaves transparent take the key colour at alpha 0. False
// when stopped part way.
bool keyTransparent(QImage& frame, QRgb keyColour, const std::atomic<bool>* stop) {
  // With the alpha byte cleared, 0xFF102030 becomes 0x00102030: the pixel carries the colour but
  // stays fully transparent. Pixels with any alpha above 0 are left alone.
  const QRgb key = keyColour & 0x00FFFFFFu;
  for (int y = 0; y < frame.height(); ++y) {
    if (stop && stop->load(std::memory_order_relaxed)) return false;
    auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
    for (int x = 0; x < frame.width(); ++x) {
      if (qAlpha(line[x]) == 0) line[x] = key;
    }
  }
  return true;
}

}  // namespace

qint64 GifFrameReader::StoppableBuffer::readData(char* data, qint64 maxSize) {
  if (stop_ && stop_->load(std::memory_order_relaxed)) return -1;
  return QBuffer::readData(data, maxSize);
}

bool GifFrameReader::open(const QByteArray& bytes) {
  avif_.reset();
  format_ = animationFormat(bytes);
  if (format_.isEmpty()) format_ = "gif";  // what is not a GIF fails to read as one
  bytes_ = format_ == "webp" ? webpCanvasCleared(bytes) : bytes;  // shared, not copied, for a GIF
  if (format_ == "avif") {
    const platform::StderrCapture libraryNoise;
    reader_.reset();
    avif_ = std::make_unique<AvifSequence>();
    if (!avif_->open(bytes_)) {
      avif_.reset();
      return false;
    }
    return true;
  }
  return reopen();
}

bool GifFrameReader::canRead() {
  if (avif_) return avif_->frameCount() > 0;
  return reader_ && reader_->canRead();
}

int GifFrameReader::frameCount() {
  if (avif_) return avif_->frameCount();
  return reader_ ? reader_->imageCount() : 0;
}

int GifFrameReader::loopCount() {
  if (avif_) return avif_->loops() ? -1 : 0;
  return reader_ ? reader_->loopCount() : 0;
}

bool GifFrameReader::reopen() {
  // The reader points at buffer_, so it goes first; the buffer must then be closed, because
  // QBuffer ignores setBuffer while open.
  reader_.reset();
  buffer_.close();
  buffer_.setBuffer(&bytes_);
  if (!buffer_.open(QIODevice::ReadOnly)) return false;
  reader_ = std::make_unique<QImageReader>(&buffer_, format_);
  reader_->setAutoTransform(false);
  limitImageReaderAllocations();
  readIndex_ = 0;
  return true;
}

QImage GifFrameReader::read(int index, std::vector<int>& delays, QRgb keyColour, const FrameTreatment& treatment,
                            int unreadableDelayMs) {
  QImage result;
  if (avif_) return readAvif(index, delays, keyColour, treatment, unreadableDelayMs);
  if (!reader_ || index < 0 || index >= int(delays.size())) return result;
  const platform::StderrCapture libraryNoise;  // a damaged frame's warnings go to the trace
  // After frame 5 has been read readIndex_ is 6, so asking for 5 again also starts over from frame
  // 0.
  if (index < readIndex_ && !reopen()) return result;
  while (readIndex_ <= index) {
    QImage frame = reader_->read();
    const int read = readIndex_++;
    int& delay = delays[size_t(read)];
    // A frame that fails or exceeds the budget still counts as read, which keeps readIndex_ in
    // step with delays.
    if (frame.isNull() || !withinPictureBudget(frame.size())) {
      if (delay < 0) delay = unreadableDelayMs;
      continue;
    }
    // Clamped at 0, since a negative value would still mean unknown.
    if (delay < 0) delay = std::max(0, reader_->nextImageDelay());
    // Earlier frames are read only to move the reader on and learn their delays; keying and
    // treatment are spent on the requested one.
    if (read != index) continue;
    frame.convertTo(QImage::Format_ARGB32);
    if (!keyTransparent(frame, keyColour, buffer_.stopFlag())) return QImage();
    if (treatment) treatment(frame);
    result = std::move(frame);
  }
  return result;
}

// An AVIF sequence's frames are whole canvases: the one asked for is
// decoded (libavif reaches it from its key frame), nothing composed.
QImage GifFrameReader::readAvif(int index, std::vector<int>& delays, QRgb keyColour, const FrameTreatment& treatment,
                                int unreadableDelayMs) {
  // Checked first because index also addresses delays below.
  if (index < 0 || index >= int(delays.size())) return QImage();
  const platform::StderrCapture libraryNoise;
  QImage frame = avif_->read(index, buffer_.stopFlag());
  int& delay = delays[size_t(index)];
  if (delay < 0) delay = frame.isNull() ? unreadableDelayMs : avif_->delayMs(index).value_or(unreadableDelayMs);
  if (frame.isNull()) return frame;
  if (avif_->frameHasAlpha() && !keyTransparent(frame, keyColour, buffer_.stopFlag())) return QImage();
  if (treatment) treatment(frame);
  return frame;
}

}  // namespace slideshow
