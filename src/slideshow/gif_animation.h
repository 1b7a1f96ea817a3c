#pragma once

#include "gif_frame_ahead.h"
#include "gif_frame_reader.h"
#include "saver_package.h"

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace slideshow {

// The GIF reader and frame animator of an animated GIF item (or an AVIF
// sequence, read by libavif, its frames whole canvases; or an animated
// WebP, read by Qt's WebP reader: its frames on its canvas, the delays and
// the loop count it stores): the frames as the GIF composes them (the whole
// GIF area), their delays, the frame index
// and the time the frame on screen began. Frames are decoded one after the
// other as the animation reaches them and only the one on screen is kept,
// so a long GIF costs the memory of one frame; a loop starts the reader over.
//
// Frames are decoded where they are asked for (synchronously: the offline
// renderer and tests on a manual clock see every frame at its moment), or
// ahead: a worker prepares the next frame at the size it is drawn while the
// current one is on screen, and a frame step only takes it once it is ready.
// A frame that is late keeps the one before on screen; the late frame's
// delay begins when it is shown, so the GIF runs late instead of the show
// stalling.
class GifAnimation {
 public:
  // The item's own treatment of each frame (flips, grey scale, mask), so
  // that the frames drawn by the tick look like the first composed frame.
  using FrameTreatment = GifFrameReader::FrameTreatment;

  enum class Decoding { Synchronous, Ahead };
  explicit GifAnimation(Decoding decoding = Decoding::Synchronous) : decoding_(decoding) {}
  ~GifAnimation() { clear(); }
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;
  // For the next load.
  void setDecoding(Decoding decoding) { decoding_ = decoding; }
  bool decodesAhead() const { return decoding_ == Decoding::Ahead; }

  // LoadGif: false, and nothing loaded, when the bytes are not a GIF (or an
  // animated WebP) of at least one frame within the picture budget, or its canvas is too large to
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
  // slide shows frame 0, so it counts as shown. Decoding ahead, the worker
  // prepares the frames for `drawSize`, starting with frame 0.
  void start(int64_t nowMs, QSize drawSize = {});

  // Steps f and g of the tick, taken before drawing: once the frame on
  // screen has been drawn and its delay has passed, the next frame begins
  // now (a delay of 0 moves on at every tick); after the last frame a looping
  // GIF starts over and another stays on its last frame.
  void advance(int64_t nowMs);
  // The frame to draw at frame index, composed, keyed, treated and scaled
  // (smoothly) to `size`, premultiplied. It counts as shown. A frame that
  // cannot be decoded leaves the previous one in place.
  const QImage& frameToDraw(QSize size);
  // The same frame before scaling (ARGB32). It counts as shown. Decoding
  // ahead, the frame as prepared (padded or scaled).
  const QImage& currentFrame();
  // Decoding ahead: the frame at the index as the worker prepared it (index
  // -1 until frame 0 is ready). It counts as shown.
  const PreparedGifFrame& preparedFrame();

  // How often the ticks look for a frame that is late.
  static constexpr int kLateFramePollMs = 4;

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
  void decodeFrame(int index);
  void advanceAhead(int64_t nowMs);
  std::optional<int64_t> nextChangeAheadMs(int64_t nowMs) const;
  void takeAhead(PreparedGifFrame frame);

  Decoding decoding_;
  QByteArray bytes_;
  std::unique_ptr<GifFrameReader> reader_;
  QRgb keyColour_ = 0;
  FrameTreatment treatment_;
  int frameCount_ = 0;
  bool loops_ = false;
  std::vector<int> delays_;

  QImage decoded_;  // the composed, keyed and treated frame decodedIndex_
  int decodedIndex_ = -1;
  QImage prepared_;  // decoded_ scaled to preparedSize_, premultiplied
  int preparedIndex_ = -1;
  QSize preparedSize_;

  int frameIndex_ = 0;
  int64_t frameStartMs_ = 0;
  bool shown_ = false;  // the frame at the index has been drawn

  std::unique_ptr<GifFrameAhead> ahead_;
  PreparedGifFrame onScreen_;  // decoding ahead: the frame at the index
  QImage aheadView_;           // currentFrame() of onScreen_
};

}  // namespace slideshow
