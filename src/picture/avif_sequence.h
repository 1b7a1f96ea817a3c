#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <atomic>
#include <memory>
#include <optional>

struct avifDecoder;

namespace slideshow {

// The frames of an AVIF image sequence, read with libavif: every frame is
// a whole canvas (nothing to dispose of), ARGB32 with its alpha, turned and
// mirrored as the file says. The reader goes forwards; asking for an
// earlier frame seeks back through the nearest key frame. One instance
// belongs to one thread; the bytes it is opened on must outlive it.
class AvifSequence {
 public:
  AvifSequence();
  ~AvifSequence();
  AvifSequence(const AvifSequence&) = delete;
  AvifSequence& operator=(const AvifSequence&) = delete;

  // Whether the bytes are a sequence of more than one frame: the "avis"
  // brand among the file's, then the parsed track's frame count (a still
  // AVIF is never parsed here).
  static bool isSequence(const QByteArray& bytes);

  // False when the container cannot be read or holds no frame.
  bool open(const QByteArray& bytes);

  int frameCount() const { return frameCount_; }
  // The canvas as shown (after its rotation).
  QSize canvas() const { return canvas_; }
  // Whether the sequence starts over after its last frame: a track without
  // an edit list loops (as players do with such files), and one with an
  // edit list loops when the list asks for repetition.
  bool loops() const { return loops_; }
  // The frame's duration in ms, in the range a GIF's delays have
  // (0 to 655 350); nullopt past the end.
  std::optional<int> delayMs(int index) const;
  // What the decoder holds of one frame: its planes, counted as 4:4:4 with
  // alpha, 2 bytes a sample above 8 bits.
  qint64 planeBytes() const;

  // The frame at `index`; null when it cannot be decoded, is not the
  // canvas's size, or `stop` was set before it.
  QImage read(int index, const std::atomic<bool>* stop = nullptr);
  // Whether the frame read last has an alpha plane (without one, every
  // pixel is opaque: nothing to key).
  bool frameHasAlpha() const { return frameHasAlpha_; }

  // Whether the file's edit list asks the track to repeat (no edit list:
  // true). Reads the boxes alone.
  static bool editListLoops(const QByteArray& bytes);

 private:
  struct DecoderFree {
    void operator()(avifDecoder* decoder) const;
  };
  std::unique_ptr<avifDecoder, DecoderFree> decoder_;
  int frameCount_ = 0;
  QSize canvas_;
  QSize stored_;
  bool loops_ = true;
  int nextIndex_ = 0;
  bool frameHasAlpha_ = false;  // the frame avifDecoderNextImage gives next
};

}  // namespace slideshow
