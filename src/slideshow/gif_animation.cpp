#include "gif_animation.h"

#include "mask_loader.h"
#include "picture_budget.h"
#include "picture_decoder.h"
#include "picture_effects.h"
#include "stderr_capture.h"

#include <algorithm>
#include <cstdint>

namespace slideshow {
namespace {

// Pixels the GIF leaves transparent take the key colour at alpha 0.
void keyTransparent(QImage& frame, QRgb keyColour) {
  const QRgb key = keyColour & 0x00FFFFFFu;
  for (int y = 0; y < frame.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
    for (int x = 0; x < frame.width(); ++x) {
      if (qAlpha(line[x]) == 0) line[x] = key;
    }
  }
}

// The delay of each frame in ms, from the graphic control blocks, for as
// many frames as the block structure holds. Qt's reader reports a delay of
// 0 as 100 ms; here 0 means "the next frame at the next tick".
std::vector<int> scanFrameDelays(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
  const size_t size = size_t(bytes.size());
  std::vector<int> delays;
  if (size < 13 || !bytes.startsWith("GIF")) return delays;
  size_t at = 13;
  const auto colourTable = [](uint8_t flags) { return flags & 0x80 ? size_t(3) << ((flags & 7) + 1) : 0; };
  at += colourTable(p[10]);
  // Data sub-blocks up to and including the empty one; false when cut off.
  const auto skipSubBlocks = [&] {
    while (at < size) {
      const uint8_t length = p[at++];
      if (length == 0) return true;
      at += length;
    }
    return false;
  };
  int pending = 0;
  while (at < size) {
    const uint8_t introducer = p[at++];
    if (introducer == 0x21) {  // extension
      if (at >= size) break;
      const uint8_t label = p[at++];
      if (label == 0xF9 && at + 4 <= size && p[at] >= 4) pending = (p[at + 2] | (p[at + 3] << 8)) * 10;
      if (!skipSubBlocks()) break;
    } else if (introducer == 0x2C) {  // image: descriptor, local colour table, LZW code size, data
      if (at + 9 > size) break;
      const uint8_t flags = p[at + 8];
      at += 9 + colourTable(flags) + 1;
      if (!skipSubBlocks()) break;
      delays.push_back(pending);
      pending = 0;
    } else {
      break;  // the trailer, or something that is not a GIF block
    }
  }
  return delays;
}

}  // namespace

bool GifAnimation::openReader() {
  buffer_.close();
  buffer_.setBuffer(&bytes_);
  if (!buffer_.open(QIODevice::ReadOnly)) return false;
  reader_ = std::make_unique<QImageReader>(&buffer_, "gif");
  reader_->setAutoTransform(false);
  limitImageReaderAllocations();
  readIndex_ = 0;
  return true;
}

bool GifAnimation::load(const QByteArray& bytes, QRgb keyColour, FrameTreatment treatment) {
  clear();
  bytes_ = bytes;
  // A canvas too large to animate is shown still by the composer, never
  // stepped through here.
  if (!gifAnimatable(gifCanvasSize(bytes_)) || !openReader() || !reader_->canRead() || reader_->imageCount() < 1 ||
      !gifWithinBudget(bytes_, reader_->imageCount())) {
    clear();
    return false;
  }
  frameCount_ = reader_->imageCount();
  // Qt reports −1 for "repeat forever", a count for a number of repeats and
  // 0 for a GIF without the repetition block.
  loops_ = reader_->loopCount() != 0;
  keyColour_ = keyColour;
  treatment_ = std::move(treatment);
  delays_ = scanFrameDelays(bytes_);
  delays_.resize(size_t(frameCount_), -1);  // the rest come from the reader
  return true;
}

void GifAnimation::clear() {
  reader_.reset();
  buffer_.close();
  bytes_.clear();
  treatment_ = {};
  frameCount_ = 0;
  loops_ = false;
  readIndex_ = 0;
  delays_.clear();
  decoded_ = prepared_ = QImage();
  decodedIndex_ = preparedIndex_ = -1;
  frameIndex_ = 0;
  frameStartMs_ = 0;
  shown_ = false;
}

void GifAnimation::start(int64_t nowMs) {
  frameIndex_ = 0;
  frameStartMs_ = nowMs;
  shown_ = true;
  decodeFrame(0);  // its delay says when frame 1 is due
}

std::optional<int> GifAnimation::delayMs(int index) const {
  if (index < 0 || index >= int(delays_.size()) || delays_[size_t(index)] < 0) return std::nullopt;
  return delays_[size_t(index)];
}

void GifAnimation::advance(int64_t nowMs) {
  if (!loaded() || !shown_) return;
  decodeFrame(frameIndex_);  // its delay is known once it is decoded
  if (nowMs - frameStartMs_ < delayMs(frameIndex_).value_or(kUnreadableFrameDelayMs)) return;
  ++frameIndex_;
  frameStartMs_ = nowMs;
  if (frameIndex_ == frameCount_) frameIndex_ = loops_ ? 0 : frameCount_ - 1;
  shown_ = false;
}

std::optional<int64_t> GifAnimation::nextChangeMs(int64_t nowMs) const {
  if (!loaded() || frameCount_ < 2) return std::nullopt;
  if (!shown_) return nowMs;
  if (!loops_ && frameIndex_ == frameCount_ - 1) return std::nullopt;
  return frameStartMs_ + delayMs(frameIndex_).value_or(kUnreadableFrameDelayMs);
}

void GifAnimation::decodeFrame(int index) {
  if (!loaded() || index == decodedIndex_ || index < 0 || index >= frameCount_) return;
  const platform::StderrCapture libraryNoise;  // a damaged frame's warnings go to the trace
  // The reader only goes forwards: a loop starts it over.
  if (index < readIndex_ && !openReader()) return;
  while (readIndex_ <= index) {
    QImage frame = reader_->read();
    const int read = readIndex_++;
    int& delay = delays_[size_t(read)];
    if (frame.isNull() || !withinPictureBudget(frame.size())) {
      if (delay < 0) delay = kUnreadableFrameDelayMs;
      continue;
    }
    if (delay < 0) delay = std::max(0, reader_->nextImageDelay());
    if (read != index) continue;
    frame.convertTo(QImage::Format_ARGB32);
    keyTransparent(frame, keyColour_);
    if (treatment_) treatment_(frame);
    decoded_ = std::move(frame);
  }
  // A frame that could not be read keeps the picture before it, and is not
  // read again until the animation comes back to it.
  decodedIndex_ = index;
}

const QImage& GifAnimation::currentFrame() {
  shown_ = true;
  decodeFrame(frameIndex_);
  return decoded_;
}

const QImage& GifAnimation::frameToDraw(QSize size) {
  currentFrame();
  if (decoded_.isNull() || size.isEmpty()) return prepared_;
  if (preparedIndex_ != decodedIndex_ || preparedSize_ != size) {
    QImage scaled = decoded_.size() == size ? decoded_
                                            : decoded_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) return prepared_;
    prepared_ = std::move(scaled).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    preparedIndex_ = decodedIndex_;
    preparedSize_ = size;
  }
  return prepared_;
}

GifAnimation::FrameTreatment GifAnimation::itemTreatment(const package::SaverPackage& package, int itemIndex) {
  if (itemIndex < 0 || itemIndex >= int(package.items.size())) return {};
  const package::TSaverItem& item = package.items[size_t(itemIndex)];
  const int flags = item.ImageFlags;
  const bool masked = maskExists(package, item.MaskIndex);
  const QImage mask = masked ? LoadMask(package, item.MaskIndex) : QImage();
  if (!(flags & (kFlipHorizontal | kFlipVertical | kGreyScale)) && !masked) return {};
  return [flags, masked, mask](QImage& frame) {
    applyEffects(frame, flags);
    if (masked) applyMask(frame, mask, false);
  };
}

}  // namespace slideshow
