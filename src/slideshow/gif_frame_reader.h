#pragma once

#include "avif_sequence.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QRgb>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace slideshow {

// Reads the frames of a GIF (or an animated WebP, told by its header, or an
// AVIF sequence, read by libavif) in order over its own reader: each frame as
// the GIF composes it (the whole GIF area; a WebP's or an AVIF's canvas),
// ARGB32, its transparent pixels taking the key
// colour at alpha 0, then the item's treatment. The reader only goes
// forwards: asking for an earlier frame starts it over. One instance belongs
// to one thread; two threads each read the same bytes through their own.
class GifFrameReader {
 public:
  // The item's own treatment of each frame (flips, grey scale, mask).
  using FrameTreatment = std::function<void(QImage& frame)>;

  // `stop`, when given, ends a read between chunks of the GIF's data and
  // between rows of the keying: the frame then comes back null.
  explicit GifFrameReader(const std::atomic<bool>* stop = nullptr) : buffer_(stop) {}

  bool open(const QByteArray& bytes);

  // What the reader tells before any frame is read: whether there is a
  // frame to read, how many, and Qt's loop count (-1 forever, 0 none).
  bool canRead();
  int frameCount();
  int loopCount();

  // The frame at `index`, reading the ones before it; null when it cannot
  // be read (or the read was stopped). Every frame read whose delay is still
  // unknown (below 0) in `delays` gets the reader's, or `unreadableDelayMs`.
  QImage read(int index, std::vector<int>& delays, QRgb keyColour, const FrameTreatment& treatment,
              int unreadableDelayMs);

 private:
  // A buffer that gives no more bytes once the stop flag is set, so that the
  // GIF decoder ends the frame it is in at its next chunk.
  class StoppableBuffer : public QBuffer {
   public:
    explicit StoppableBuffer(const std::atomic<bool>* stop) : stop_(stop) {}
    const std::atomic<bool>* stopFlag() const { return stop_; }

   protected:
    qint64 readData(char* data, qint64 maxSize) override;

   private:
    const std::atomic<bool>* stop_;
  };

  bool reopen();
  QImage readAvif(int index, std::vector<int>& delays, QRgb keyColour, const FrameTreatment& treatment,
                  int unreadableDelayMs);

  QByteArray bytes_;
  QByteArray format_;  // the reader's: "gif", "webp" or "avif"
  StoppableBuffer buffer_;
  std::unique_ptr<QImageReader> reader_;
  std::unique_ptr<AvifSequence> avif_;  // instead of reader_ for an AVIF sequence
  int readIndex_ = 0;  // the frame the reader returns next
};

}  // namespace slideshow
