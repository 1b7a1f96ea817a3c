#pragma once

#include "bilinear_affine.h"
#include "slow_motion.h"

#include <QImage>

#include <future>

namespace slideshow {

// The per-tick redraw of a still picture on the software path: the screen's
// background, then ImageFrame, moved by the slow motion (scaled, moved and
// turned, filtered linearly) or, without slow motion, at its place S.
class StillPictureTick {
 public:
  StillPictureTick();

  StillPictureTick(const StillPictureTick&) = delete;
  StillPictureTick& operator=(const StillPictureTick&) = delete;
  ~StillPictureTick();

  // When the slide is loaded: the picture is made ready for the kernel on a
  // worker while the transition runs, unless `padded` already holds it
  // ready (padded where the slide was composed).
  void prepareImageFrame(const QImage& imageFrame, BilinearAffine::PaddedPicture padded = {});
  // Once per slide, when its animation starts: the picture the ticks draw
  // (the prepared one when it was made for this picture).
  void setImageFrame(const QImage& imageFrame);

  // Steps 2 and 3 of the tick: `buffer` becomes `gifbackg` (opaque, the
  // buffer's size) with `imageFrame` drawn over it where `motion` puts it.
  void draw(QImage& buffer, const QImage& gifbackg, const QImage& imageFrame, const SlowMotion& motion);

  // How many threads share a transformed drawing (2 unless the machine has one core).
  void setThreads(int threads) { threads_ = threads; }
  int threads() const { return threads_; }
  BilinearAffine& kernel() { return kernel_; }

 private:
  BilinearAffine kernel_;
  int threads_;
  std::future<BilinearAffine::PaddedPicture> prepared_;
  qint64 preparedKey_ = 0;  // the cache key of the picture being prepared
};

}  // namespace slideshow
