/*
 * A worker thread decodes the frames in order and hands them over through a single slot, staying
 * one frame ahead of the taker. The atomic slot_ decides who may touch waiting_: the worker while
 * it is empty, the taker while it is ready. After each handover the worker sleeps until the frame
 * is taken or the destructor stops it.
 */
#include "gif_frame_ahead.h"

#include <utility>

namespace slideshow {

GifFrameAhead::GifFrameAhead(Job job) : job_(std::move(job)) {
  worker_ = std::thread([this] { run(); });
}

GifFrameAhead::~GifFrameAhead() {
  stop_.store(true, std::memory_order_relaxed);
  // Follows stop_, so a worker that wakes on kStopped also sees the flag set.
  slot_.store(kStopped, std::memory_order_release);
  slot_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::optional<PreparedGifFrame> GifFrameAhead::take() {
  if (slot_.load(std::memory_order_acquire) != kReady) return std::nullopt;
  PreparedGifFrame frame = std::move(waiting_);
  waiting_ = {};
  // Comes last: from here on the worker may write waiting_ again.
  slot_.store(kEmpty, std::memory_order_release);
  slot_.notify_all();
  return frame;
}

void GifFrameAhead::run() {
  GifFrameReader reader(&stop_);
  if (!reader.open(job_.bytes)) return;
  std::vector<int> delays = job_.delays;
  delays.resize(size_t(job_.frameCount), -1);
  int index = 0;
  while (!stop_.load(std::memory_order_relaxed)) {
    PreparedGifFrame frame = prepare(reader, index, delays);
    // A frame cut short by the stop is never handed over.
    if (stop_.load(std::memory_order_relaxed)) return;
    waiting_ = std::move(frame);
    int expected = kEmpty;
    // Fails once the destructor has stored kStopped; a plain store would overwrite that and leave
    // the join waiting forever.
    if (!slot_.compare_exchange_strong(expected, kReady, std::memory_order_acq_rel)) return;
    slot_.notify_all();
    while (slot_.load(std::memory_order_acquire) == kReady) slot_.wait(kReady, std::memory_order_acquire);
    if (stop_.load(std::memory_order_relaxed)) return;
    if (++index == job_.frameCount) {
      if (!job_.loops) return;  // a GIF that does not loop stays on its last frame
      index = 0;
    }
  }
}

PreparedGifFrame GifFrameAhead::prepare(GifFrameReader& reader, int index, std::vector<int>& delays) {
  const QImage frame = reader.read(index, delays, job_.keyColour, job_.treatment, job_.unreadableDelayMs);
  PreparedGifFrame prepared;
  if (frame.isNull()) {
    // An unreadable frame keeps the picture before it, for its own delay.
    prepared = lastGood_;
  } else if (!job_.drawSize.isEmpty()) {
    // For a drawSize of 800×600, a 400×300 frame is padded unscaled, while a 1000×500 one is
    // stretched to exactly 800×600.
    if (frame.width() <= job_.drawSize.width() && frame.height() <= job_.drawSize.height()) {
      prepared.padded = BilinearAffine::pad(frame, BilinearAffine::Edge::Repeated);
    } else {
      QImage scaled = frame.scaled(job_.drawSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      if (!scaled.isNull()) prepared.scaled = std::move(scaled).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    lastGood_ = prepared;
  }
  prepared.index = index;
  prepared.delayMs = delays[size_t(index)];
  return prepared;
}

}  // namespace slideshow
