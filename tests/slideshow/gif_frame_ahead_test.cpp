#include "gif_animation.h"

#include "gif_writer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace slideshow;

namespace {

QRgb frameColour(int frame) { return GifWriter::paletteColor((frame * 41 + 5) % 252); }

// Frames in frameColour(i), with specks of other colours where `noisy`, so
// that the frame's data is as long as an ordinary picture's.
QByteArray gifOf(QSize size, int frames, int delayCs, bool noisy = false) {
  GifWriter writer(size, 0);
  for (int i = 0; i < frames; ++i) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(frameColour(i));
    if (noisy) {
      for (int y = i; y < size.height(); y += 3) {
        for (int x = 0; x < size.width(); x += 2) frame.setPixel(x, y, frameColour(i + x * 7 + y));
      }
    }
    writer.addFrame(frame, delayCs);
  }
  return writer.finish();
}

// Waits (with a deadline, not a sleep) until the worker has a frame ready.
bool waitUntilReady(const GifAnimation& gif, int64_t nowMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (gif.nextChangeMs(nowMs) != nowMs || !gif.loaded()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Drawn smaller the frames come scaled and premultiplied; drawn at their size
// or larger they come padded for the enlarging kernel. Either way the pixels
// are those the synchronous decoding gives.
TEST(GifFrameAhead, PreparesTheFramesTheSynchronousDecodingDraws) {
  const struct {
    QSize canvas;
    QSize drawSize;
    bool padded;
  } cases[] = {{{40, 30}, {20, 15}, false}, {{40, 30}, {40, 30}, true}, {{8, 6}, {80, 60}, true}};
  for (const auto& c : cases) {
    const QByteArray bytes = gifOf(c.canvas, 3, 10, true);
    GifAnimation sync;
    GifAnimation ahead(GifAnimation::Decoding::Ahead);
    ASSERT_TRUE(sync.load(bytes, 0));
    ASSERT_TRUE(ahead.load(bytes, 0));
    sync.start(0);
    ahead.start(0, c.drawSize);
    ASSERT_TRUE(waitUntilReady(ahead, 0));
    ahead.advance(0);  // frame 0, on screen since the start
    EXPECT_EQ(ahead.frameStartMs(), 0);
    // Round the loop and into frame 0 again.
    for (int step = 0; step < 4; ++step) {
      const int64_t now = 100 * step;
      if (step > 0) {
        ASSERT_TRUE(waitUntilReady(ahead, now)) << step;
        sync.advance(now);
        ahead.advance(now);
      }
      ASSERT_EQ(ahead.frameIndex(), sync.frameIndex()) << step;
      EXPECT_EQ(ahead.frameStartMs(), now);
      const PreparedGifFrame& prepared = ahead.preparedFrame();
      EXPECT_EQ(prepared.index, step % 3);
      EXPECT_EQ(!prepared.padded.padded.isNull(), c.padded);
      const QImage expected = c.padded ? sync.currentFrame().convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                       : sync.frameToDraw(c.drawSize);
      const QImage got = c.padded ? prepared.padded.inside() : prepared.scaled;
      ASSERT_EQ(got.size(), expected.size());
      for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) ASSERT_EQ(got.pixel(x, y), expected.pixel(x, y)) << x << ", " << y;
      }
    }
  }
}

// A frame that is not ready when its time comes leaves the one before on
// screen, and begins when it is taken: the GIF runs late, the tick does not
// wait. The worker is held back by the item's treatment.
TEST(GifFrameAhead, ALateFrameBeginsWhenItIsShown) {
  std::atomic<int> allowed{1};  // frames the treatment lets through
  std::atomic<int> treated{0};
  GifAnimation gif(GifAnimation::Decoding::Ahead);
  ASSERT_TRUE(gif.load(gifOf({8, 6}, 3, 10), 0, [&](QImage&) {
    const int mine = treated.load();
    while (mine >= allowed.load()) std::this_thread::yield();
    treated.fetch_add(1);
  }));
  gif.start(1000, {8, 6});
  ASSERT_TRUE(waitUntilReady(gif, 1000));
  gif.advance(1000);
  ASSERT_EQ(gif.preparedFrame().index, 0);
  EXPECT_EQ(gif.nextChangeMs(1001), 1100);

  // Frame 1 is held back: its time passes and frame 0 stays.
  gif.advance(1150);
  EXPECT_EQ(gif.frameIndex(), 0);
  EXPECT_EQ(gif.nextChangeMs(1150), 1150 + GifAnimation::kLateFramePollMs);

  allowed.store(2);
  ASSERT_TRUE(waitUntilReady(gif, 1200));
  gif.advance(1200);
  EXPECT_EQ(gif.frameIndex(), 1);
  EXPECT_EQ(gif.frameStartMs(), 1200);
  EXPECT_EQ(gif.preparedFrame().scaled.isNull() ? gif.preparedFrame().padded.inside().pixel(0, 0)
                                                : gif.preparedFrame().scaled.pixel(0, 0),
            frameColour(1));
  EXPECT_EQ(gif.nextChangeMs(1201), 1300);
  allowed.store(1000);  // the worker may finish what it does when the GIF goes
}

// Median of a few runs of `step`, in ms.
template <typename Step>
double medianMs(int runs, Step step) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    step(i);
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 5;
#else
constexpr int kSlowdown = 1;
#endif

// A frame step decoding ahead only takes a frame: for a 1920 x 1080 and a
// 3840 x 2160 GIF drawn at 1920 x 1080 it costs a small part of a step that
// decodes, keys and scales the frame itself. Stopping while the worker reads
// a frame waits no longer than about one such step.
TEST(GifFrameAhead, AStepTakesAReadyFrameAndAStopDoesNotWaitLong) {
  const QSize drawSize(1920, 1080);
  for (const QSize canvas : {QSize(1920, 1080), QSize(3840, 2160)}) {
    const QByteArray bytes = gifOf(canvas, 4, 0, true);
    GifAnimation sync;
    ASSERT_TRUE(sync.load(bytes, 0));
    sync.start(0);
    sync.frameToDraw(drawSize);
    const double syncMs = medianMs(3, [&](int i) {
      sync.advance(i + 1);
      sync.frameToDraw(drawSize);
    });

    GifAnimation ahead(GifAnimation::Decoding::Ahead);
    ASSERT_TRUE(ahead.load(bytes, 0));
    ahead.start(0, drawSize);
    ASSERT_TRUE(waitUntilReady(ahead, 0));
    ahead.advance(0);
    ahead.currentFrame();
    // The step alone is timed, not the wait for the worker before it.
    std::vector<double> steps;
    for (int i = 4; i < 7; ++i) {
      ASSERT_TRUE(waitUntilReady(ahead, i));
      QElapsedTimer timer;
      timer.start();
      ahead.advance(i);
      ahead.currentFrame();
      steps.push_back(double(timer.nsecsElapsed()) / 1e6);
      EXPECT_EQ(ahead.frameIndex(), (i - 3) % 4);
    }
    std::sort(steps.begin(), steps.end());
    const double stepMs = steps[1];

    // The worker is reading the next frame when the GIF goes.
    ahead.advance(100);
    QElapsedTimer stopping;
    stopping.start();
    ahead.clear();
    const double stopMs = double(stopping.nsecsElapsed()) / 1e6;

    std::printf("%d x %d drawn at 1920 x 1080: a step takes %.3f ms ahead, %.1f ms decoding itself (%.4f of it); "
                "a stop waits %.1f ms (%.2f of a step decoding itself)\n",
                canvas.width(), canvas.height(), stepMs, syncMs, stepMs / syncMs, stopMs, stopMs / syncMs);
    EXPECT_LT(stepMs, syncMs / 5);
    EXPECT_LE(stepMs, 20.0 * kSlowdown);
    EXPECT_LE(stopMs, 1.5 * syncMs + 10 * kSlowdown);
  }
}

}  // namespace
