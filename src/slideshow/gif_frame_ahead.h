#pragma once

#include "bilinear_affine.h"
#include "gif_frame_reader.h"

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QSize>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace slideshow {

// A GIF frame made ready to draw: composed, keyed, treated, and either
// scaled smoothly to the size it is drawn at and premultiplied (a frame
// drawn smaller), or padded for the bilinear kernel that enlarges it while
// it lays it over the background (a frame that fits its place).
struct PreparedGifFrame {
  int index = -1;  // -1: nothing yet
  int delayMs = 0;
  QImage scaled;
  BilinearAffine::PaddedPicture padded;
};

// Prepares the frames of an animated GIF on a thread of its own, one frame
// ahead of the one on screen: frame 0 first, then each next one as soon as
// the one before has been taken (after the last, frame 0 again when the GIF
// loops; nothing more when it does not). The user-interface thread only
// takes a frame that is ready; the hand-over is one slot and an atomic flag,
// without locks. The worker reads the GIF through its own reader over a
// shared copy of the bytes.
class GifFrameAhead {
 public:
  struct Job {
    QByteArray bytes;
    int frameCount = 0;
    bool loops = false;
    std::vector<int> delays;  // as far as known; the rest below 0
    QRgb keyColour = 0;
    GifFrameReader::FrameTreatment treatment;
    QSize drawSize;
    int unreadableDelayMs = 100;
  };

  explicit GifFrameAhead(Job job);
  // Stops the worker and waits for it: a frame being read ends at the next
  // chunk of its data or row of its keying; a scaling under way runs out.
  ~GifFrameAhead();
  GifFrameAhead(const GifFrameAhead&) = delete;
  GifFrameAhead& operator=(const GifFrameAhead&) = delete;

  // Whether a frame waits to be taken.
  bool ready() const { return slot_.load(std::memory_order_acquire) == kReady; }
  // The frame that waits, if any; taking it lets the worker start the next.
  std::optional<PreparedGifFrame> take();

 private:
  enum : int { kEmpty, kReady, kStopped };

  void run();
  PreparedGifFrame prepare(GifFrameReader& reader, int index, std::vector<int>& delays);

  const Job job_;
  std::atomic<bool> stop_{false};
  std::atomic<int> slot_{kEmpty};
  PreparedGifFrame waiting_;  // the worker's while slot_ is kEmpty, the taker's while it is kReady
  PreparedGifFrame lastGood_;  // worker only: what an unreadable frame shows
  std::thread worker_;
};

}  // namespace slideshow
