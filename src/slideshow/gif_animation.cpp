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

bool GifAnimation::load(const QByteArray& bytes, QRgb keyColour, FrameTreatment treatment) {
  clear();
  bytes_ = bytes;
  // A canvas too large to animate is shown still by the composer, never
  // stepped through here.
  reader_ = std::make_unique<GifFrameReader>();
  if (!gifAnimatable(gifCanvasSize(bytes_)) || !reader_->open(bytes_) || !reader_->canRead() ||
      reader_->frameCount() < 1 || !gifWithinBudget(bytes_, reader_->frameCount())) {
    clear();
    return false;
  }
  frameCount_ = reader_->frameCount();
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
  ahead_.reset();  // the worker stops before what it reads goes
  onScreen_ = {};
  aheadView_ = QImage();
  reader_.reset();
  bytes_.clear();
  treatment_ = {};
  frameCount_ = 0;
  loops_ = false;
  delays_.clear();
  decoded_ = prepared_ = QImage();
  decodedIndex_ = preparedIndex_ = -1;
  frameIndex_ = 0;
  frameStartMs_ = 0;
  shown_ = false;
}

void GifAnimation::start(int64_t nowMs, QSize drawSize) {
  frameIndex_ = 0;
  frameStartMs_ = nowMs;
  shown_ = true;
  if (!decodesAhead()) {
    decodeFrame(0);  // its delay says when frame 1 is due
    return;
  }
  if (!loaded()) return;
  ahead_.reset();
  onScreen_ = {};
  GifFrameAhead::Job job;
  job.bytes = bytes_;
  job.frameCount = frameCount_;
  job.loops = loops_;
  job.delays = delays_;
  job.keyColour = keyColour_;
  job.treatment = treatment_;
  job.drawSize = drawSize;
  job.unreadableDelayMs = kUnreadableFrameDelayMs;
  ahead_ = std::make_unique<GifFrameAhead>(std::move(job));
}

std::optional<int> GifAnimation::delayMs(int index) const {
  if (index < 0 || index >= int(delays_.size()) || delays_[size_t(index)] < 0) return std::nullopt;
  return delays_[size_t(index)];
}

void GifAnimation::advance(int64_t nowMs) {
  if (decodesAhead()) {
    advanceAhead(nowMs);
    return;
  }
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
  if (decodesAhead()) return nextChangeAheadMs(nowMs);
  if (!shown_) return nowMs;
  if (!loops_ && frameIndex_ == frameCount_ - 1) return std::nullopt;
  return frameStartMs_ + delayMs(frameIndex_).value_or(kUnreadableFrameDelayMs);
}

void GifAnimation::decodeFrame(int index) {
  if (!loaded() || decodesAhead() || index == decodedIndex_ || index < 0 || index >= frameCount_) return;
  QImage frame = reader_->read(index, delays_, keyColour_, treatment_, kUnreadableFrameDelayMs);
  // A frame that could not be read keeps the picture before it, and is not
  // read again until the animation comes back to it.
  if (!frame.isNull()) decoded_ = std::move(frame);
  decodedIndex_ = index;
}

// Frame 0 is on screen from the composed frame while the worker prepares it;
// every later frame is taken once its predecessor has had its delay and it
// is ready, and begins then.
void GifAnimation::advanceAhead(int64_t nowMs) {
  if (!loaded() || !ahead_) return;
  if (onScreen_.index < 0) {
    if (auto first = ahead_->take()) takeAhead(std::move(*first));
    return;
  }
  if (!shown_ || (!loops_ && frameIndex_ == frameCount_ - 1)) return;
  if (nowMs - frameStartMs_ < onScreen_.delayMs) return;
  auto next = ahead_->take();
  if (!next) return;  // late: the frame on screen stays
  takeAhead(std::move(*next));
  frameStartMs_ = nowMs;
  shown_ = false;
}

void GifAnimation::takeAhead(PreparedGifFrame frame) {
  onScreen_ = std::move(frame);
  aheadView_ = QImage();
  frameIndex_ = onScreen_.index;
  delays_[size_t(frameIndex_)] = onScreen_.delayMs;
}

std::optional<int64_t> GifAnimation::nextChangeAheadMs(int64_t nowMs) const {
  const bool waiting = !ahead_ || !ahead_->ready();
  if (onScreen_.index < 0) return waiting ? nowMs + kLateFramePollMs : nowMs;
  if (!shown_) return nowMs;
  if (!loops_ && frameIndex_ == frameCount_ - 1) return std::nullopt;
  const int64_t due = frameStartMs_ + onScreen_.delayMs;
  if (due > nowMs) return due;
  return waiting ? nowMs + kLateFramePollMs : nowMs;
}

const PreparedGifFrame& GifAnimation::preparedFrame() {
  if (onScreen_.index >= 0) shown_ = true;
  return onScreen_;
}

const QImage& GifAnimation::currentFrame() {
  if (decodesAhead()) {
    preparedFrame();
    if (aheadView_.isNull()) aheadView_ = onScreen_.scaled.isNull() ? onScreen_.padded.inside() : onScreen_.scaled;
    return aheadView_;
  }
  shown_ = true;
  decodeFrame(frameIndex_);
  return decoded_;
}

const QImage& GifAnimation::frameToDraw(QSize size) {
  if (decodesAhead()) {
    const QImage& frame = currentFrame();
    if (frame.size() == size && frame.format() == QImage::Format_ARGB32_Premultiplied) return frame;
    // Drawn at another size than it was prepared for: scaled here.
    if (frame.isNull() || size.isEmpty()) return prepared_;
    if (preparedIndex_ != frameIndex_ || preparedSize_ != size) {
      prepared_ = frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      preparedIndex_ = frameIndex_;
      preparedSize_ = size;
    }
    return prepared_;
  }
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
