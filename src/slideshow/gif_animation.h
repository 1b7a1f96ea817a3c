#pragma once

#include "saver_package.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QRgb>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace slideshow {

// The GIF reader and frame animator of an animated GIF item: the frames as
// the GIF composes them (the whole GIF area), their delays, the frame index
// and the time the frame on screen began. Frames are decoded one after the
// other as the animation reaches them and only the one on screen is kept,
// so a long GIF costs the memory of one frame; a loop starts the reader over.
class GifAnimation {
 public:
  // The item's own treatment of each frame (flips, grey scale, mask), so
  // that the frames drawn by the tick look like the first composed frame.
  using FrameTreatment = std::function<void(QImage& frame)>;

  // LoadGif: false, and nothing loaded, when the bytes are not a GIF of at
  // least one frame within the picture budget, or its canvas is too large to
  // animate (gifAnimatable). Transparent pixels take
  // `keyColour` at alpha 0, like the first frame of the composed picture.
  bool load(const QByteArray& bytes, QRgb keyColour, FrameTreatment treatment = {});
  void clear();

  bool loaded() const { return reader_ != nullptr; }
  int frameCount() const { return frameCount_; }
  // Whether the animation starts over after its last frame (the GIF asks for
  // repetition, any number of times); otherwise it stays on the last frame.
  bool loops() const { return loops_; }

  // The animation starts on frame 0 at `nowMs`. The composed frame of the
  // slide shows frame 0, so it counts as shown.
  void start(int64_t nowMs);

  // Steps f and g of the tick, taken before drawing: once the frame on
  // screen has been drawn and its delay has passed, the next frame begins
  // now (a delay of 0 moves on at every tick); after the last frame a looping
  // GIF starts over and another stays on its last frame.
  void advance(int64_t nowMs);
  // The frame to draw at frame index, composed, keyed, treated and scaled
  // (smoothly) to `size`, premultiplied. It counts as shown. A frame that
  // cannot be decoded leaves the previous one in place.
  const QImage& frameToDraw(QSize size);
  // The same frame before scaling (ARGB32). It counts as shown.
  const QImage& currentFrame();

  int frameIndex() const { return frameIndex_; }
  int64_t frameStartMs() const { return frameStartMs_; }
  // The delay of a frame decoded so far, in ms (the GIF's hundredths × 10).
  std::optional<int> delayMs(int index) const;

  // When the picture next changes: now when the frame at the index has not
  // been drawn yet, the end of its delay otherwise; nullopt once a GIF that
  // does not loop shows its last frame.
  std::optional<int64_t> nextChangeMs(int64_t nowMs) const;

  // The delay given to a frame that cannot be decoded, so that a damaged
  // GIF does not spin.
  static constexpr int kUnreadableFrameDelayMs = 100;

  // The treatment of `itemIndex`'s frames: its ImageFlags effects and mask.
  static FrameTreatment itemTreatment(const package::SaverPackage& package, int itemIndex);

 private:
  bool openReader();
  void decodeFrame(int index);

  QByteArray bytes_;
  QBuffer buffer_;
  std::unique_ptr<QImageReader> reader_;
  QRgb keyColour_ = 0;
  FrameTreatment treatment_;
  int frameCount_ = 0;
  bool loops_ = false;
  int readIndex_ = 0;  // the frame the reader returns next
  std::vector<int> delays_;

  QImage decoded_;  // the composed, keyed and treated frame decodedIndex_
  int decodedIndex_ = -1;
  QImage prepared_;  // decoded_ scaled to preparedSize_, premultiplied
  int preparedIndex_ = -1;
  QSize preparedSize_;

  int frameIndex_ = 0;
  int64_t frameStartMs_ = 0;
  bool shown_ = false;  // the frame at the index has been drawn
};

}  // namespace slideshow
