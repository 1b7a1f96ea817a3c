// Animated WebP pictures play through the GIF animation: frames, delays,
// loop count, the frame at a moment, keying, the budget.
#include "frames_ahead.h"
#include "gif_animation.h"
#include "picture_budget.h"
#include "picture_decoder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <ostream>
#include <string>
#include <vector>

using namespace slideshow;

namespace {

constexpr QRgb kColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

// An animated WebP made by ffmpeg's libwebp encoder (lossless, so colours
// stay exact): frame i is flat kColours[i] and lasts tenths[i] × 100 ms
// (the encoder merges repeated pictures into one longer frame). `loop` is
// the WebP's play count, 0 for forever. With `clearLeft` the left half of
// every frame is transparent. Empty when ffmpeg is missing or fails.
QByteArray animatedWebp(const std::vector<int>& tenths, int loop, QSize size = QSize(24, 16), bool clearLeft = false) {
  QTemporaryDir dir;
  if (!dir.isValid()) return {};
  int picture = 0;
  for (size_t i = 0; i < tenths.size(); ++i) {
    QImage frame(size, QImage::Format_ARGB32);
    frame.fill(kColours[i % 4]);
    if (clearLeft) {
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x) frame.setPixel(x, y, 0);
    }
    for (int t = 0; t < tenths[i]; ++t) {
      if (!frame.save(dir.filePath(QStringLiteral("f%1.png").arg(++picture)), "PNG")) return {};
    }
  }
  QProcess ffmpeg;
  ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
  const QString output = dir.filePath(QStringLiteral("out.webp"));
  ffmpeg.start(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-y", "-framerate", "10", "-i", dir.filePath("f%d.png"),
                                          "-c:v", "libwebp_anim", "-lossless", "1", "-pix_fmt", "bgra", "-loop",
                                          QString::number(loop), output});
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) return {};
  QFile file(output);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

struct LoopCase {
  int loop;  // the WebP's play count
  bool loops;
};

class WebpLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(WebpLoops, ReadFramesDelaysAndLoopCount) {
  const QByteArray webp = animatedWebp({1, 3, 2}, GetParam().loop);
  ASSERT_FALSE(webp.isEmpty()) << "ffmpeg could not make the animated WebP";
  EXPECT_EQ(animationFormat(webp), "webp");
  EXPECT_EQ(gifCanvasSize(webp), QSize(24, 16));

  const auto decoded = decodePicture(webp, ".WEBP", {}, 0);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->frameCount, 3);
  EXPECT_EQ(decoded->fullSize, QSize(24, 16));
  EXPECT_FALSE(decoded->hasAlpha);
  EXPECT_EQ(decoded->image.pixel(5, 5), kColours[0]);

  GifAnimation animation;
  ASSERT_TRUE(animation.load(webp, 0));
  EXPECT_EQ(animation.frameCount(), 3);
  EXPECT_EQ(animation.loops(), GetParam().loops);
  animation.start(0);
  for (int frame = 0; frame < 3; ++frame) {
    const QImage& drawn = animation.frameToDraw(QSize(24, 16));
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.pixel(12, 8), kColours[frame]) << frame;
    animation.advance(100'000 * (frame + 1));
  }
  EXPECT_EQ(animation.delayMs(0), 100);
  EXPECT_EQ(animation.delayMs(1), 300);
  EXPECT_EQ(animation.delayMs(2), 200);
}

INSTANTIATE_TEST_SUITE_P(PlayCounts, WebpLoops,
                         ::testing::Values(LoopCase{0, true}, LoopCase{1, false}, LoopCase{3, true}),
                         [](const auto& info) { return "Loop" + std::to_string(info.param.loop); });

// The tick at each moment draws the frame the delays call for: 100 ms of
// red, 300 of green, 200 of blue, then red again for a looping WebP; one that
// plays once stays on blue.
TEST(WebpAnimation, TheFrameAtAMomentFollowsTheDelays) {
  struct Case {
    int loop;
    std::vector<int64_t> ticks;
    std::vector<int> frames;
  };
  const Case cases[] = {
      {0, {0, 99, 100, 399, 400, 599, 600, 700}, {0, 0, 1, 1, 2, 2, 0, 1}},
      {1, {0, 100, 400, 600, 5000}, {0, 1, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    const QByteArray webp = animatedWebp({1, 3, 2}, c.loop);
    ASSERT_FALSE(webp.isEmpty());
    GifAnimation animation;
    ASSERT_TRUE(animation.load(webp, 0));
    animation.start(0);
    for (size_t i = 0; i < c.ticks.size(); ++i) {
      animation.advance(c.ticks[i]);
      const QImage& drawn = animation.frameToDraw(QSize(48, 32));
      ASSERT_FALSE(drawn.isNull());
      EXPECT_EQ(animation.frameIndex(), c.frames[i]) << "loop " << c.loop << " at " << c.ticks[i];
      EXPECT_EQ(drawn.pixel(24, 16), kColours[c.frames[i]]) << "loop " << c.loop << " at " << c.ticks[i];
    }
    EXPECT_EQ(animation.nextChangeMs(c.ticks.back()).has_value(), c.loop == 0);
  }
}

// Decoded ahead on the worker, the frames come in their order and loop.
TEST(WebpAnimation, FramesDecodedAheadComeInOrder) {
  const QByteArray webp = animatedWebp({1, 1, 1}, 0);
  ASSERT_FALSE(webp.isEmpty());
  GifAnimation animation(GifAnimation::Decoding::Ahead);
  ASSERT_TRUE(animation.load(webp, 0));
  EXPECT_EQ(framesSeenAhead(animation, kColours), (std::vector<int>{0, 1, 2, 0, 1}));
}

// Transparent pixels take the key colour at alpha 0 in the first frame and
// in every frame the tick draws. The encoder's header does not say the
// frames have alpha: the canvas under them is still cleared, not left as
// whatever memory the reader was given.
TEST(WebpAnimation, TransparentPixelsAreKeyed) {
  const QByteArray webp = animatedWebp({1, 1}, 0, QSize(24, 16), true);
  ASSERT_FALSE(webp.isEmpty());
  const QRgb key = 0xFF123456;
  const auto decoded = decodePicture(webp, ".WEBP", {}, key);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->hasAlpha);
  EXPECT_EQ(decoded->image.pixel(2, 2), 0x00123456u);
  EXPECT_EQ(decoded->image.pixel(20, 2), kColours[0]);

  GifAnimation animation;
  ASSERT_TRUE(animation.load(webp, key));
  animation.start(0);
  animation.advance(100);
  const QImage& frame = animation.currentFrame();
  EXPECT_EQ(animation.frameIndex(), 1);
  EXPECT_EQ(frame.pixel(2, 2), 0x00123456u);
  EXPECT_EQ(frame.pixel(20, 2), kColours[1]);
}

// Held to the budget of what its playback takes; a still WebP is no
// animation; a canvas too large to animate shows its first frame still.
TEST(WebpAnimation, TheBudgetAndTheCanvasLimitHold) {
  const QByteArray webp = animatedWebp({1, 1, 1}, 0);
  ASSERT_FALSE(webp.isEmpty());
  QString reason;
  EXPECT_FALSE(decodePicture(webp, ".WEBP", {}, 0, PictureBudget{kMaxPicturePixels, 4096}, &reason));
  EXPECT_EQ(reason.toStdString(), "a WebP of 24 x 16 with 3 frames needs 1 MB, more than the 0 MB a picture may take");
  EXPECT_TRUE(gifWithinBudget(webp, 3));
  // Beyond what a GIF of its canvas takes: a frame beside the reader's canvas
  // and the file four times over (two readers, each with two copies).
  const qint64 asGif = animationBytes(QSize(24, 16));
  const qint64 frame = pictureBytes(QSize(24, 16), QImage::Format_ARGB32);
  EXPECT_TRUE(gifWithinBudget(webp, 3, PictureBudget{kMaxPicturePixels, asGif + frame + 4 * webp.size()}));
  EXPECT_FALSE(gifWithinBudget(webp, 3, PictureBudget{kMaxPicturePixels, asGif + frame + 4 * webp.size() - 1}));

  QImage still(QSize(24, 16), QImage::Format_RGB32);
  still.fill(kColours[2]);
  QByteArray stillBytes;
  {
    QBuffer buffer(&stillBytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(still.save(&buffer, "WEBP", 100));
  }
  EXPECT_TRUE(animationFormat(stillBytes).isEmpty());
  const auto decodedStill = decodePicture(stillBytes, ".WEBP", {}, 0);
  ASSERT_TRUE(decodedStill);
  EXPECT_EQ(decodedStill->frameCount, 1);
  EXPECT_FALSE(GifAnimation().load(stillBytes, 0));

  const QByteArray wide = animatedWebp({1, 1}, 0, QSize(3841, 2400));
  ASSERT_FALSE(wide.isEmpty());
  EXPECT_EQ(gifCanvasSize(wide), QSize(3841, 2400));
  const auto decodedWide = decodePicture(wide, ".WEBP", {}, 0);
  ASSERT_TRUE(decodedWide);
  EXPECT_EQ(decodedWide->frameCount, 1);
  EXPECT_EQ(decodedWide->image.pixel(100, 100), kColours[0]);
  EXPECT_FALSE(GifAnimation().load(wide, 0));
}

}  // namespace
