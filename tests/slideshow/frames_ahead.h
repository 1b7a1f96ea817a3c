#pragma once

#include "gif_animation.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

#include <chrono>
#include <thread>
#include <vector>

namespace slideshow {

// Plays `animation` (loaded, decoding ahead) on a 48 x 32 canvas in 50 ms
// ticks until five frame changes are seen, or 20 s pass; each frame seen is
// checked to be flat `colours[index]` at the centre and to last 100 ms.
// Returns the frames' indexes in the order they came.
inline std::vector<int> framesSeenAhead(GifAnimation& animation, const QRgb* colours) {
  animation.start(0, QSize(48, 32));
  std::vector<int> seen;
  QElapsedTimer clock;
  clock.start();
  int64_t now = 0;
  while (seen.size() < 5 && clock.elapsed() < 20000) {
    animation.advance(now);
    const PreparedGifFrame& frame = animation.preparedFrame();
    if (frame.index >= 0 && (seen.empty() || seen.back() != frame.index)) {
      seen.push_back(frame.index);
      const QImage& drawn = animation.frameToDraw(QSize(48, 32));
      EXPECT_FALSE(drawn.isNull());
      if (!drawn.isNull()) EXPECT_EQ(drawn.pixel(24, 16), colours[frame.index]) << frame.index;
      EXPECT_EQ(frame.delayMs, 100);
    }
    now += 50;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return seen;
}

}  // namespace slideshow
