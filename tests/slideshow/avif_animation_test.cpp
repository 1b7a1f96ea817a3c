// AVIF image sequences play through the GIF animation: frames, delays,
// loop count, alpha, a damaged sequence, the budget and the canvas limit.
#include "avif_sequence.h"
#include "frames_ahead.h"
#include "gif_animation.h"
#include "picture_budget.h"
#include "picture_decoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <string>
#include <vector>

using namespace slideshow;

namespace {

constexpr QRgb kColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

// How each frame of makeAvif is painted.
enum class Fill {
  Flat,       // all kColours[i]
  ClearLeft,  // the left half transparent
  WhiteLeft,  // the left half white
};

// An AVIF made by avifenc (lossless, so colours stay exact) from one
// picture of kColours[i] for each of `tenths`, frame i lasting tenths[i] ×
// 100 ms: a sequence for more than one, a still picture for one. `extra`
// goes to avifenc as it is. Empty when avifenc is missing or fails.
QByteArray makeAvif(const std::vector<int>& tenths, QSize size = QSize(24, 16), Fill fill = Fill::Flat,
                    const QStringList& extra = {}) {
  QTemporaryDir dir;
  if (!dir.isValid()) return {};
  QStringList arguments{"-l", "-s", "10", "--fps", "10"};
  arguments << extra;
  for (size_t i = 0; i < tenths.size(); ++i) {
    QImage frame(size, QImage::Format_ARGB32);
    frame.fill(kColours[i % 3]);
    if (fill != Fill::Flat) {
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x) frame.setPixel(x, y, fill == Fill::ClearLeft ? 0 : 0xFFFFFFFF);
    }
    const QString file = dir.filePath(QStringLiteral("f%1.png").arg(i));
    if (!frame.save(file, "PNG")) return {};
    arguments << "--duration" << QString::number(tenths[i]) << file;
  }
  const QString output = dir.filePath(QStringLiteral("out.avif"));
  arguments << output;
  QProcess avifenc;
  avifenc.setProcessChannelMode(QProcess::MergedChannels);
  avifenc.start(QStringLiteral("avifenc"), arguments);
  if (!avifenc.waitForFinished(60000) || avifenc.exitStatus() != QProcess::NormalExit || avifenc.exitCode() != 0)
    return {};
  QFile file(output);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Red for 100 ms, green for 300, blue for 200: the sequence's frames, their
// delays from the track's durations, and a track without an edit list loops.
TEST(AvifAnimation, ReadsFramesDelaysAndLoops) {
  const QByteArray avif = makeAvif({1, 3, 2});
  ASSERT_FALSE(avif.isEmpty()) << "avifenc could not make the sequence";
  EXPECT_EQ(animationFormat(avif), "avif");
  EXPECT_EQ(gifCanvasSize(avif), QSize(24, 16));

  const auto decoded = decodePicture(avif, ".avif", {}, 0);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->frameCount, 3);
  EXPECT_EQ(decoded->fullSize, QSize(24, 16));
  EXPECT_FALSE(decoded->hasAlpha);
  EXPECT_EQ(decoded->image.pixel(5, 5), kColours[0]);

  GifAnimation animation;
  ASSERT_TRUE(animation.load(avif, 0));
  EXPECT_EQ(animation.frameCount(), 3);
  EXPECT_TRUE(animation.loops());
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

// Durations become whole ms in the range a GIF's delays have: a millisecond
// stays one, a duration beyond a GIF's longest delay is cut to it.
TEST(AvifAnimation, DelaysAreHeldToAGifsRange) {
  struct Case {
    const char* fps;
    std::vector<int> durations;
    std::vector<int> delays;
  };
  const Case cases[] = {
      {"1000", {1, 2}, {1, 2}},
      {"1", {1000, 1}, {655350, 1000}},
  };
  for (const Case& c : cases) {
    const QByteArray avif = makeAvif(c.durations, QSize(8, 8), Fill::Flat, {"--fps", c.fps});
    ASSERT_FALSE(avif.isEmpty()) << c.fps;
    AvifSequence sequence;
    ASSERT_TRUE(sequence.open(avif));
    for (size_t i = 0; i < c.delays.size(); ++i) EXPECT_EQ(sequence.delayMs(int(i)), c.delays[i]) << c.fps << " " << i;
    EXPECT_FALSE(sequence.delayMs(int(c.delays.size())));
  }
}

// The tick at each moment draws the frame the delays call for, and the
// sequence starts over after blue.
TEST(AvifAnimation, TheFrameAtAMomentFollowsTheDelays) {
  const QByteArray avif = makeAvif({1, 3, 2});
  ASSERT_FALSE(avif.isEmpty());
  const std::vector<int64_t> ticks{0, 99, 100, 399, 400, 599, 600, 700};
  const std::vector<int> frames{0, 0, 1, 1, 2, 2, 0, 1};
  GifAnimation animation;
  ASSERT_TRUE(animation.load(avif, 0));
  animation.start(0);
  for (size_t i = 0; i < ticks.size(); ++i) {
    animation.advance(ticks[i]);
    const QImage& drawn = animation.frameToDraw(QSize(48, 32));
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(animation.frameIndex(), frames[i]) << "at " << ticks[i];
    EXPECT_EQ(drawn.pixel(24, 16), kColours[frames[i]]) << "at " << ticks[i];
  }
}

// Decoded ahead on the worker through its own decoder, the frames come in
// their order and loop.
TEST(AvifAnimation, FramesDecodedAheadComeInOrder) {
  const QByteArray avif = makeAvif({1, 1, 1});
  ASSERT_FALSE(avif.isEmpty());
  GifAnimation animation(GifAnimation::Decoding::Ahead);
  ASSERT_TRUE(animation.load(avif, 0));
  EXPECT_EQ(framesSeenAhead(animation, kColours), (std::vector<int>{0, 1, 2, 0, 1}));
}

// Alpha is kept: transparent pixels take the key colour at alpha 0 in the
// first frame and in every frame the tick draws.
TEST(AvifAnimation, TransparentPixelsAreKeyed) {
  const QByteArray avif = makeAvif({1, 1}, QSize(24, 16), Fill::ClearLeft);
  ASSERT_FALSE(avif.isEmpty());
  const QRgb key = 0xFF123456;
  const auto decoded = decodePicture(avif, ".avif", {}, key);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->hasAlpha);
  EXPECT_EQ(decoded->image.pixel(2, 2), 0x00123456u);
  EXPECT_EQ(decoded->image.pixel(20, 2), kColours[0]);

  GifAnimation animation;
  ASSERT_TRUE(animation.load(avif, key));
  animation.start(0);
  animation.advance(100);
  const QImage& frame = animation.currentFrame();
  EXPECT_EQ(animation.frameIndex(), 1);
  EXPECT_EQ(frame.pixel(2, 2), 0x00123456u);
  EXPECT_EQ(frame.pixel(20, 2), kColours[1]);
}

// Frames are turned as the file stores it, like a still AVIF: a quarter
// turn anti-clockwise brings the white left half to the bottom.
TEST(AvifAnimation, FramesAreTurnedAsStored) {
  const QByteArray avif = makeAvif({1, 1}, QSize(24, 16), Fill::WhiteLeft, {"--irot", "1"});
  ASSERT_FALSE(avif.isEmpty());
  EXPECT_EQ(gifCanvasSize(avif), QSize(16, 24));
  const auto decoded = decodePicture(avif, ".avif", {}, 0);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->fullSize, QSize(16, 24));
  EXPECT_EQ(decoded->image.pixel(8, 2), kColours[0]);
  EXPECT_EQ(decoded->image.pixel(8, 21), 0xFFFFFFFFu);

  GifAnimation animation;
  ASSERT_TRUE(animation.load(avif, 0));
  animation.start(0);
  animation.advance(100);
  const QImage& frame = animation.currentFrame();
  EXPECT_EQ(animation.frameIndex(), 1);
  ASSERT_EQ(frame.size(), QSize(16, 24));
  EXPECT_EQ(frame.pixel(8, 2), kColours[1]);
  EXPECT_EQ(frame.pixel(8, 21), 0xFFFFFFFFu);
}

// A sequence cut in its last frame is refused whole (its sample runs past
// the file's end). One whose last frame is garbage plays its good frames,
// and the bad one shows whatever the decoder made of it (or keeps the frame
// before it), then the sequence goes on: no crash, no spin.
TEST(AvifAnimation, ADamagedSequenceIsRefusedOrStopsCleanly) {
  const QByteArray avif = makeAvif({1, 1, 1});
  ASSERT_FALSE(avif.isEmpty());
  for (const int cut : {1, 8, 20}) {
    const QByteArray damaged = avif.left(avif.size() - cut);
    EXPECT_FALSE(decodePicture(damaged, ".avif", {}, 0)) << cut;
    EXPECT_FALSE(GifAnimation().load(damaged, 0)) << cut;
  }
  QByteArray garbled = avif;
  for (qsizetype at = garbled.size() - 12; at < garbled.size(); ++at) garbled[at] = char(0xA5);
  GifAnimation animation;
  ASSERT_TRUE(decodePicture(garbled, ".avif", {}, 0));
  ASSERT_TRUE(animation.load(garbled, 0));
  animation.start(0);
  for (int frame = 0; frame < 3; ++frame) {
    const QImage& drawn = animation.frameToDraw(QSize(24, 16));
    ASSERT_FALSE(drawn.isNull());
    if (frame < 2) {
      EXPECT_EQ(drawn.pixel(12, 8), kColours[frame]) << frame;
    }
    animation.advance(100'000 * (frame + 1));
  }
  EXPECT_EQ(animation.frameIndex(), 0);
  EXPECT_GE(animation.nextChangeMs(300'000).value_or(0), 300'000);
  EXPECT_EQ(animation.frameToDraw(QSize(24, 16)).pixel(12, 8), kColours[0]);
}

// A single AVIF stays a still picture; the budget counts what playback
// holds, libavif's planes among it; a canvas too large to animate shows its
// first frame still.
TEST(AvifAnimation, StillsTheBudgetAndTheCanvasLimit) {
  const QByteArray still = makeAvif({1});
  ASSERT_FALSE(still.isEmpty());
  EXPECT_TRUE(animationFormat(still).isEmpty());
  EXPECT_FALSE(AvifSequence::isSequence(still));
  const auto decodedStill = decodePicture(still, ".avif", {}, 0);
  ASSERT_TRUE(decodedStill);
  EXPECT_EQ(decodedStill->frameCount, 1);
  EXPECT_FALSE(GifAnimation().load(still, 0));

  const QByteArray avif = makeAvif({1, 1, 1});
  ASSERT_FALSE(avif.isEmpty());
  QString reason;
  EXPECT_FALSE(decodePicture(avif, ".avif", {}, 0, PictureBudget{kMaxPicturePixels, 4096}, &reason));
  EXPECT_EQ(reason.toStdString(), "an AVIF of 24 x 16 with 3 frames needs 1 MB, more than the 0 MB a picture may take");
  // Two decoders, each with a frame's planes three times over (8 bits: 4
  // bytes a pixel counted).
  const qint64 playback = animationBytes(QSize(24, 16)) + 2 * 3 * 24 * 16 * 4;
  EXPECT_TRUE(gifWithinBudget(avif, 3, PictureBudget{kMaxPicturePixels, playback}));
  EXPECT_FALSE(gifWithinBudget(avif, 3, PictureBudget{kMaxPicturePixels, playback - 1}));

  const QByteArray wide = makeAvif({1, 1}, QSize(3842, 2400));
  ASSERT_FALSE(wide.isEmpty());
  EXPECT_EQ(gifCanvasSize(wide), QSize(3842, 2400));
  const auto decodedWide = decodePicture(wide, ".avif", {}, 0);
  ASSERT_TRUE(decodedWide);
  EXPECT_EQ(decodedWide->frameCount, 1);
  EXPECT_EQ(decodedWide->image.pixel(100, 100), kColours[0]);
  EXPECT_FALSE(GifAnimation().load(wide, 0));
}

// One box: size, type, content.
QByteArray box(const char* type, const QByteArray& content) {
  QByteArray out(4, '\0');
  qToBigEndian<quint32>(quint32(8 + content.size()), out.data());
  return out + type + content;
}

// The loop count comes from the track's edit list: none loops, one that
// asks for repetition loops, one that does not plays once; boxes that are
// cut off count as none.
TEST(AvifAnimation, TheEditListSaysWhetherItLoops) {
  const auto file = [](int flags) {
    QByteArray versionAndFlags(4, '\0');
    versionAndFlags[3] = char(flags);
    const QByteArray elst = box("elst", versionAndFlags + QByteArray(4, '\0'));
    return box("ftyp", "avis\0\0\0\0avis") + box("moov", box("trak", box("tkhd", QByteArray(84, '\0')) +
                                                                          box("edts", elst)));
  };
  EXPECT_TRUE(AvifSequence::editListLoops(file(1)));
  EXPECT_FALSE(AvifSequence::editListLoops(file(0)));
  EXPECT_TRUE(AvifSequence::editListLoops(box("moov", box("trak", box("tkhd", QByteArray(84, '\0'))))));
  EXPECT_TRUE(AvifSequence::editListLoops(file(0).left(file(0).size() - 6)));
  EXPECT_TRUE(AvifSequence::editListLoops(makeAvif({1, 1})));
}

}  // namespace
