#include "gif_animation.h"

#include "gif_writer.h"
#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <thread>
#include <vector>

using namespace slideshow;

namespace {

// Palette entries the GIF writer keeps exactly: one colour per frame.
QRgb frameColour(int frame) { return GifWriter::paletteColor((frame * 41 + 5) % 252); }

// A GIF of flat frames, frame i in frameColour(i), with the given delays in
// hundredths of a second. Without `loops` the repetition block is left out.
QByteArray flatGif(const std::vector<int>& delaysCs, bool loops, QSize size = QSize(8, 6)) {
  GifWriter writer(size, 0);
  for (size_t i = 0; i < delaysCs.size(); ++i) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(frameColour(int(i)));
    writer.addFrame(frame, delaysCs[i]);
  }
  QByteArray bytes = writer.finish();
  if (!loops) {
    const QByteArray block = QByteArray("\x21\xFF\x0B", 3) + "NETSCAPE2.0";
    const qsizetype at = bytes.indexOf(block);
    if (at >= 0) bytes.remove(at, block.size() + 5);  // + sub-block size and id, count, terminator
  }
  return bytes;
}

TEST(GifAnimation, ReadsFramesDelaysAndRepetition) {
  GifAnimation gif;
  ASSERT_TRUE(gif.load(flatGif({10, 20, 0}, true), 0));
  EXPECT_EQ(gif.frameCount(), 3);
  EXPECT_TRUE(gif.loops());
  gif.start(0);
  for (int frame = 0; frame < 3; ++frame) {
    const QImage& drawn = gif.frameToDraw(QSize(8, 6));
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(drawn.pixel(3, 3), frameColour(frame)) << frame;
    gif.advance(100'000 * (frame + 1));
  }
  EXPECT_EQ(gif.delayMs(0), 100);
  EXPECT_EQ(gif.delayMs(1), 200);
  EXPECT_EQ(gif.delayMs(2), 0);

  GifAnimation once;
  ASSERT_TRUE(once.load(flatGif({10, 10}, false), 0));
  EXPECT_FALSE(once.loops());
  EXPECT_FALSE(GifAnimation().load("GIF89a but nothing else", 0));
}

struct TickCase {
  const char* name;
  std::vector<int> delaysCs;
  bool loops;
  std::vector<int64_t> ticks;   // tick times after a start at 0
  std::vector<int> frames;      // the frame each tick draws
  std::optional<int64_t> next;  // nextChangeMs after the last tick
};

std::ostream& operator<<(std::ostream& out, const TickCase& c) { return out << c.name; }

class GifTicks : public ::testing::TestWithParam<TickCase> {};

// Each tick moves on (when the frame on screen has had its delay), then
// draws the frame at the index.
TEST_P(GifTicks, DrawTheFrameTheirTimeCallsFor) {
  const TickCase& c = GetParam();
  GifAnimation gif;
  ASSERT_TRUE(gif.load(flatGif(c.delaysCs, c.loops), 0));
  gif.start(0);
  ASSERT_EQ(c.ticks.size(), c.frames.size());
  for (size_t i = 0; i < c.ticks.size(); ++i) {
    gif.advance(c.ticks[i]);
    const QImage& drawn = gif.frameToDraw(QSize(8, 6));
    EXPECT_EQ(gif.frameIndex(), c.frames[i]) << "tick at " << c.ticks[i];
    EXPECT_EQ(drawn.pixel(0, 0), frameColour(c.frames[i])) << "tick at " << c.ticks[i];
  }
  EXPECT_EQ(gif.nextChangeMs(c.ticks.back()), c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GifTicks,
    ::testing::Values(
        TickCase{"delay_0_moves_on_at_every_tick", {0, 0, 0}, true, {0, 1, 2, 3, 4}, {1, 2, 0, 1, 2}, 4},
        TickCase{"each_frame_waits_its_delay", {10, 30}, true, {50, 100, 200, 399, 400}, {0, 1, 1, 1, 0}, 500},
        TickCase{"looping_wraps_to_frame_0", {10, 10, 10}, true, {100, 200, 300, 400}, {1, 2, 0, 1}, 500},
        TickCase{"five_frames_without_repetition_stay_on_frame_4",
                 {10, 10, 10, 10, 10},
                 false,
                 {100, 200, 300, 400, 500, 600, 700, 5000},
                 {1, 2, 3, 4, 4, 4, 4, 4},
                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GifAnimation, NextChangeIsNowUntilTheFrameIsDrawn) {
  GifAnimation gif;
  ASSERT_TRUE(gif.load(flatGif({5, 5}, true), 0));
  gif.start(1000);
  EXPECT_EQ(gif.nextChangeMs(1000), 1050);  // frame 0 is on screen from the composed frame
  gif.advance(1060);
  EXPECT_EQ(gif.frameIndex(), 1);
  EXPECT_EQ(gif.nextChangeMs(1060), 1060);
  gif.frameToDraw(QSize(8, 6));
  EXPECT_EQ(gif.nextChangeMs(1061), 1110);
}

TEST(GifAnimation, TransparentPixelsAreKeyedAndTheTreatmentApplies) {
  // Two frames of 2 × 1: [red, transparent] then [transparent, green].
  const QByteArray bytes =
      fixtures::gifFile(QSize(2, 1), {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {{0, 2}, {2, 1}}, 2);
  GifAnimation gif;
  QImage seen;
  ASSERT_TRUE(gif.load(bytes, qRgb(1, 2, 3), [&seen](QImage& frame) {
    seen = frame;
    frame = frame.mirrored(true, false);
  }));
  gif.start(0);
  const QImage first = gif.frameToDraw(QSize(2, 1));
  ASSERT_EQ(seen.format(), QImage::Format_ARGB32);
  EXPECT_EQ(seen.pixel(1, 0), qRgba(1, 2, 3, 0));  // the key colour at alpha 0
  EXPECT_EQ(first.pixel(1, 0), 0xFFFF0000u);       // mirrored by the treatment
  EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0);
}

}  // namespace

namespace {

// A GIF whose logical screen is `canvas` and whose frames are 2 x 2 pixels:
// a file of a few hundred bytes that asks for a huge canvas.
QByteArray gifOnCanvas(QSize canvas, int frames) {
  QByteArray gif = fixtures::gifFile({2, 2}, {qRgb(0, 0, 0), qRgb(255, 255, 255)},
                                     std::vector<std::vector<int>>(size_t(frames), {0, 1, 1, 0}));
  gif[6] = char(canvas.width() & 0xFF);
  gif[7] = char(canvas.width() >> 8);
  gif[8] = char(canvas.height() & 0xFF);
  gif[9] = char(canvas.height() >> 8);
  return gif;
}

// Builds with a sanitizer run the same code several times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kSlowdown = 5;
#else
constexpr int kSlowdown = 1;
#endif
#else
constexpr int kSlowdown = 1;
#endif

}  // namespace

// However many frames it has, an ordinary GIF animates; a canvas too large to
// step through within a tick is never loaded for animation.
TEST(GifAnimation, LoadsByCanvasNotByFrameCount) {
  const struct {
    QSize canvas;
    int frames;
    bool loads;
  } cases[] = {
      {{1280, 720}, 150, true},
      {{1280, 1024}, 2, true},
      {{1920, 1080}, 2, true},
      {{3840, 2160}, 2, true},
      {{65535, 680}, 2, false},
      {{3841, 2400}, 2, false},
  };
  for (const auto& c : cases) {
    GifAnimation gif;
    EXPECT_EQ(gif.load(gifOnCanvas(c.canvas, c.frames), 0), c.loads) << c.canvas.width() << " x " << c.canvas.height();
    if (c.loads) {
      EXPECT_EQ(gif.frameCount(), c.frames);
    }
  }
}

// One frame step of a 1280 x 1024 canvas drawn on a 1080p picture rectangle,
// decoded ahead as the show does, stays within a 20 ms tick; sanitizer builds
// get their slowdown as headroom. The median of a few steps, so that one
// preempted step on a shared machine does not decide.
TEST(GifAnimation, AFrameStepDecodedAheadFitsATick) {
  const QSize canvas(1280, 1024);
  GifWriter writer(canvas, 0);
  for (int i = 0; i < 6; ++i) {
    QImage frame(canvas, QImage::Format_RGB32);
    frame.fill(frameColour(i));
    for (int y = i; y < canvas.height(); y += 9) {
      for (int x = 0; x < canvas.width(); x += 5) frame.setPixel(x, y, frameColour(i + x + y));
    }
    writer.addFrame(frame, 0);
  }
  // The show decodes ahead: the user-interface thread only takes the frame
  // the worker has ready. The wait for the worker is not timed.
  GifAnimation gif(GifAnimation::Decoding::Ahead);
  ASSERT_TRUE(gif.load(writer.finish(), 0));
  gif.start(0, QSize(1728, 1080));
  const auto waitUntilReady = [&gif](int64_t nowMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (gif.nextChangeMs(nowMs) != nowMs) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  };
  ASSERT_TRUE(waitUntilReady(0));
  gif.advance(0);
  gif.currentFrame();
  std::vector<qint64> steps;
  for (int i = 1; i < 6; ++i) {
    ASSERT_TRUE(waitUntilReady(i));
    QElapsedTimer timer;
    timer.start();
    gif.advance(i);
    gif.currentFrame();
    steps.push_back(timer.elapsed());
    EXPECT_EQ(gif.frameIndex(), i);
  }
  std::sort(steps.begin(), steps.end());
  EXPECT_LE(steps[steps.size() / 2], 20 * kSlowdown) << "median step " << steps[steps.size() / 2] << " ms";
}
