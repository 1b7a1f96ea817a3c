#include "effect_frames.h"
#include "fade.h"
#include "fold_fade.h"
#include "frame_blend.h"
#include "offline_transition.h"
#include "runners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace trans {
namespace {

using namespace testing;

// ---------------------------------------------------------------- fades

struct StepCase {
  int durationMs;
  double q;
  int d;
};

TEST(FadeStep, AlphaStepAndDelayForTheDuration) {
  const StepCase cases[] = {
      {4000, 1.21, 18},
      {500, std::pow(1.1, 18), 10},
      {15000, std::pow(1.1, -9), 24},  // the step drops below 1
      {1, std::pow(1.1, 83), 10},      // far out of the window still ends
      // A duration of 0 or below counts as the shortest speed's, 500 ms.
      {0, std::pow(1.1, 18), 10},
      {-3000, std::pow(1.1, 18), 10},
  };
  for (const StepCase& c : cases) {
    const FadeStep step = chooseFadeStep(c.durationMs);
    EXPECT_NEAR(step.q, c.q, c.q * 1e-9) << c.durationMs;
    EXPECT_EQ(step.d, c.d) << c.durationMs;
  }
  for (int duration : {2, 77, 999, 1000, 1500, 2000, 3000, 3500, 6000, 10000, 123456, 2000000000}) {
    const FadeStep step = chooseFadeStep(duration);
    EXPECT_GE(step.d, 10) << duration;
    EXPECT_LE(step.d, 25) << duration;
  }
}

// A fade with no time per frame: the clock moves by d per step alone.
TEST(Fades, CrossfadeStepsFromAlphaOneTowards255) {
  const QSize size(40, 30);
  const QImage oldFrame = oldPicture(size);
  const QImage newFrame = newPicture(size);
  const std::vector<Shown> frames = runAlone(RunFade, 1, oldFrame, newFrame, 4000, 0);
  // a = 1 + 1.21 k below 255: k = 0..209.
  ASSERT_EQ(frames.size(), 210u);
  EXPECT_EQ(frames.back().elapsedMs, 209 * 18);
  for (const size_t k : {size_t{0}, size_t{1}, size_t{104}, size_t{209}}) {
    const int alpha = static_cast<int>(std::nearbyint(1 + 1.21 * static_cast<double>(k)));
    QImage expected(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width(); ++x) expected.setPixel(x, y, blended(at(newFrame, x, y), at(oldFrame, x, y), alpha));
    }
    EXPECT_SAME_FRAME(frames[k].frame, expected) << "step " << k << ", alpha " << alpha;
  }
}

// The blend kernels have AVX2 forms: rows of every length and any alpha
// give the rounded blend, the vector loop's tail included.
TEST(Fades, BlendOfEveryChannelValueIsExactlyRounded) {
  QImage over(256, 1, QImage::Format_RGB32), under(256, 1, QImage::Format_RGB32);
  for (int x = 0; x < 256; ++x) {
    over.setPixel(x, 0, qRgb(x, 255 - x, (x * 7) & 255));
    under.setPixel(x, 0, qRgb((x * 13) & 255, x, 255 - x));
  }
  const auto* o = reinterpret_cast<const quint32*>(over.constScanLine(0));
  const auto* u = reinterpret_cast<const quint32*>(under.constScanLine(0));
  for (int alpha = 0; alpha <= 255; ++alpha) {
    for (int count : {256, 255, 17, 8, 7, 1}) {
      std::vector<quint32> out(256, 0), dimmed(256, 0);
      blendRow(o, u, out.data(), count, alpha);
      fadeRow(o, dimmed.data(), count, alpha);
      for (int x = 0; x < count; ++x) {
        ASSERT_EQ(out[size_t(x)], blended(o[x], u[x], alpha)) << alpha << " at " << x;
        ASSERT_EQ(dimmed[size_t(x)], blended(o[x], qRgb(0, 0, 0), alpha)) << alpha << " at " << x;
      }
      if (count < 256) {
        EXPECT_EQ(out[size_t(count)], 0u);  // nothing written past the row
      }
    }
  }
}

// Whole frames: a crossfade into an aligned frame is written past the cache,
// any other frame row by row; both give the rows' exact blend, and nothing
// is written between the rows.
TEST(Fades, FramesBlendLikeTheirRows) {
  constexpr int kStridePixels = 24;  // 96 bytes: a multiple of 32
  constexpr int kHeight = 5;
  std::vector<quint32> over(kStridePixels * kHeight), under(over.size());
  for (size_t i = 0; i < over.size(); ++i) {
    over[i] = 0xFF000000u | quint32(i * 2654435761u & 0xFFFFFFu);
    under[i] = 0xFF000000u | quint32(i * 40503u & 0xFFFFFFu);
  }
  const auto bytes = [](const std::vector<quint32>& v) { return reinterpret_cast<const uchar*>(v.data()); };
  struct Output {
    alignas(32) quint32 pixels[kStridePixels * kHeight + 8];
  };
  auto output = std::make_unique<Output>();
  for (const int offset : {0, 1}) {  // aligned, and one pixel off
    for (const int width : {24, 21, 8, 3}) {
      for (const int alpha : {0, 77, 128, 255}) {
        SCOPED_TRACE(::testing::Message() << "offset " << offset << ", width " << width << ", alpha " << alpha);
        quint32* out = output->pixels + offset;
        std::fill(std::begin(output->pixels), std::end(output->pixels), 0x12345678u);
        blendFrame(bytes(over), bytes(under), reinterpret_cast<uchar*>(out), kStridePixels * 4, width, kHeight, alpha);
        for (int y = 0; y < kHeight; ++y) {
          for (int x = 0; x < kStridePixels; ++x) {
            const size_t i = size_t(y * kStridePixels + x);
            ASSERT_EQ(out[i], x < width ? blended(over[i], under[i], alpha) : 0x12345678u) << x << ", " << y;
          }
        }
        std::fill(std::begin(output->pixels), std::end(output->pixels), 0x12345678u);
        fadeFrame(bytes(over), reinterpret_cast<uchar*>(out), kStridePixels * 4, width, kHeight, alpha);
        for (int y = 0; y < kHeight; ++y) {
          for (int x = 0; x < kStridePixels; ++x) {
            const size_t i = size_t(y * kStridePixels + x);
            ASSERT_EQ(out[i], x < width ? blended(over[i], qRgb(0, 0, 0), alpha) : 0x12345678u) << x << ", " << y;
          }
        }
      }
    }
  }
}

TEST(Fades, FadeToBlackDimsTheOldFrameThenRaisesTheNewOne) {
  const QSize size(16, 12);
  const QImage oldFrame = oldPicture(size);
  const QImage newFrame = newPicture(size);
  struct Case {
    double a;
    const QImage* shown;
    int alpha;
  };
  const Case cases[] = {{126, &oldFrame, 3}, {128, &newFrame, 2}, {1, &oldFrame, 253}, {127, &newFrame, 0},
                        {126.6, &oldFrame, 2}, {254.9, &newFrame, 255}};
  for (const Case& c : cases) {
    platform::ManualClock clock(0);
    RecordingPresenter presenter(clock, 0, 0);
    TransitionSurface surface(newFrame, oldFrame, presenter);
    drawFadeFrame(surface, 2, c.a);
    QImage expected(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width(); ++x) expected.setPixel(x, y, blended(at(*c.shown, x, y), qRgb(0, 0, 0), c.alpha));
    }
    EXPECT_SAME_FRAME(surface.WorkFrame, expected) << "a = " << c.a;
  }
}

TEST(Fades, FadeToBlackRunsThroughBlackToTheNewPicture) {
  const QSize size(20, 10);
  const std::vector<Shown> frames = runAlone(RunFade, 2, oldPicture(size), newPicture(size), 500, 0);
  // q = 1.1^18 ≈ 5.56: a = 1 + 5.56 k below 255, k = 0..45, 10 ms apart.
  ASSERT_EQ(frames.size(), 46u);
  EXPECT_EQ(frames[1].elapsedMs, 10);
  // Brightness falls to black in the first half and rises after it.
  const auto brightness = [](const QImage& image) {
    int64_t sum = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) sum += qRed(at(image, x, y)) + qGreen(at(image, x, y)) + qBlue(at(image, x, y));
    }
    return sum;
  };
  size_t darkest = 0;
  for (size_t k = 1; k < frames.size(); ++k) {
    if (brightness(frames[k].frame) < brightness(frames[darkest].frame)) darkest = k;
  }
  // The step passes a = 127 between two frames: the darkest is nearly black.
  EXPECT_LT(brightness(frames[darkest].frame) * 20, brightness(frames.back().frame));
  for (size_t k = 1; k < frames.size(); ++k) {
    if (k <= darkest) {
      EXPECT_LE(brightness(frames[k].frame), brightness(frames[k - 1].frame)) << k;
    } else {
      EXPECT_GE(brightness(frames[k].frame), brightness(frames[k - 1].frame)) << k;
    }
  }
}

// ---------------------------------------------------------------- soft-edge wipes

TEST(TFoldFade, BandMovesClipsAndCarriesTheGradient) {
  const QImage oldFrame = oldPicture(QSize(1000, 4));
  const QImage newFrame = newPicture(QSize(1000, 4));
  TFoldFade band;
  // W = 1000: 100 wide, from entirely left of the frame, 1200 pixels in 1200 ms.
  band.Init(-100, 0, 1, oldFrame, newFrame, 0, 1100, 1200, 4, 100, 0);
  EXPECT_TRUE(band.Step(0));
  EXPECT_TRUE(band.DstRect.isZero());  // outside: nothing
  EXPECT_TRUE(band.Step(50));
  EXPECT_EQ(band.RawRect, (EdgeRect{-50, 0, 50, 4}));
  EXPECT_EQ(band.DstRect, (EdgeRect{0, 0, 50, 4}));
  EXPECT_EQ(band.LocalRect, (EdgeRect{50, 0, 100, 4}));  // the band's right half
  EXPECT_EQ(qAlpha(band.Band.pixel(50, 0)), 127);        // ceil(49 × 255 / 99)
  EXPECT_EQ(band.Band.pixel(50, 2) & 0xFFFFFFu, at(newFrame, 0, 2) & 0xFFFFFFu);
  EXPECT_TRUE(band.Step(600));
  EXPECT_EQ(band.DstRect, (EdgeRect{500, 0, 600, 4}));
  EXPECT_EQ(qAlpha(band.Band.pixel(0, 0)), 255);  // next to the revealed side
  EXPECT_EQ(qAlpha(band.Band.pixel(99, 3)), 0);
  EXPECT_TRUE(band.Step(1050));
  EXPECT_EQ(band.DstRect, (EdgeRect{950, 0, 1000, 4}));
  EXPECT_EQ(band.LocalRect, (EdgeRect{0, 0, 50, 4}));
  EXPECT_FALSE(band.Step(1200));
}

struct GradientCase {
  int kind;
  int width;
  int height;
  QPoint pixel;
  int alpha;
};

TEST(TFoldFade, GradientOfEachKind) {
  const QImage frame = newPicture(QSize(50, 50));
  const GradientCase cases[] = {
      {1, 10, 4, {0, 0}, 255}, {1, 10, 4, {9, 0}, 0},   {1, 10, 4, {4, 3}, 142},  // ceil(5 × 255 / 9)
      {2, 10, 4, {0, 1}, 0},   {2, 10, 4, {9, 1}, 255}, {2, 10, 4, {4, 1}, 114},  // ceil(4 × 255 / 9)
      {3, 4, 10, {1, 0}, 255}, {3, 4, 10, {1, 9}, 0},   {4, 4, 10, {2, 0}, 0},   {4, 4, 10, {2, 9}, 255},
      // A band one pixel wide or high has no gradient: it takes 255.
      {1, 1, 4, {0, 2}, 255},  {2, 1, 4, {0, 0}, 255},  {3, 4, 1, {3, 0}, 255},  {4, 4, 1, {0, 0}, 255},
  };
  for (const GradientCase& c : cases) {
    TFoldFade band;
    band.Init(5, 5, c.kind, frame, frame, 5, 5, 1000, c.height, c.width, 0);
    ASSERT_TRUE(band.Step(10));
    ASSERT_EQ(band.LocalRect, (EdgeRect{0, 0, c.width, c.height}));
    EXPECT_EQ(qAlpha(band.Band.pixel(c.pixel)), c.alpha) << "kind " << c.kind << " at " << c.pixel.x() << ","
                                                          << c.pixel.y();
  }
}

// The frame of a soft-edge wipe: new up to the edge, the band of the given
// length past it with the new picture fading out, old beyond. `along`
// counts from the side the wipe starts at.
QImage softEdgeFrame(QSize size, int variant, int edge, int band) {
  const QImage oldFrame = oldPicture(size);
  const QImage newFrame = newPicture(size);
  QImage image(size, QImage::Format_RGB32);
  const bool across = variant <= 2;
  const int length = across ? size.width() : size.height();
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      const int p = across ? x : y;
      const int along = variant % 2 == 1 ? p : length - 1 - p;
      QRgb shown = at(oldFrame, x, y);
      if (along < edge) {
        shown = at(newFrame, x, y);
      } else if (along < edge + band) {
        const int i = along - edge;
        const int alpha = static_cast<int>(std::ceil((band - 1 - i) * 255.0 / (band - 1)));
        shown = blended(at(newFrame, x, y), at(oldFrame, x, y), alpha);
      }
      image.setPixel(x, y, shown);
    }
  }
  return image;
}

TEST(FadeUnfold, HalfwayFramesOfEachDirection) {
  // Bands of 20 and 14 pixels; the edge and the band travel W + 2·20 (or H + 2·14) in D.
  const QSize size(200, 140);
  struct Case {
    int variant;
    int edge;  // from the starting side at 500 of 1000 ms
    int band;
  };
  // From the left: the edge from −20 to 220, at 100. From the right: from 220 to 0, at 110
  // (the band starts on the border and ends where the edge ends).
  const Case cases[] = {{1, 100, 20}, {2, 90, 20}, {3, 70, 14}, {4, 63, 14}};
  for (const Case& c : cases) {
    // 98 ms per frame and the 2 ms sleep: frames every 100 ms.
    const std::vector<Shown> frames = runAlone(RunFadeUnfold, c.variant, oldPicture(size), newPicture(size), 1000, 98);
    ASSERT_GE(frames.size(), 9u) << c.variant;
    EXPECT_SAME_FRAME(frameAt(frames, 500), softEdgeFrame(size, c.variant, c.edge, c.band)) << "variant " << c.variant;
  }
}

// W = 1000: a band 100 wide starting left of the frame; edge and band cover 1200 pixels in D.
TEST(FadeUnfold, FromLeftOnAThousandPixelFrame) {
  const QSize size(1000, 2);
  const std::vector<Shown> frames = runAlone(RunFadeUnfold, 1, oldPicture(size), newPicture(size), 1200, 98);
  ASSERT_EQ(frames.size(), 12u);  // 0 .. 1100 ms; the last step (at the end) is not shown
  EXPECT_SAME_FRAME(frames[0].frame, oldPicture(size));
  for (const int64_t t : {100, 600, 1100}) {
    EXPECT_SAME_FRAME(frameAt(frames, t), softEdgeFrame(size, 1, static_cast<int>(t) - 100, 100)) << t << " ms";
  }
}

// Every frame is new up to the edge, old past the band: the band leaves no
// trace behind it, and the edge only moves on.
TEST(FadeUnfold, BandLeavesNoTrace) {
  const QSize size(97, 61);  // bands of 10 and 7 pixels
  const QImage oldFrame = oldPicture(size);
  const QImage newFrame = newPicture(size);
  for (int variant = 1; variant <= 4; ++variant) {
    const bool across = variant <= 2;
    const int length = across ? size.width() : size.height();
    const int band = across ? 10 : 7;
    const std::vector<Shown> frames = runAlone(RunFadeUnfold, variant, oldFrame, newFrame, 1000, 5);
    ASSERT_GT(frames.size(), 100u);
    int lastEdge = 0;
    std::string fault;
    for (const Shown& shown : frames) {
      // along: lines counted from the starting side
      const auto line = [&](int along, const QImage& picture) {
        const int p = variant % 2 == 1 ? along : length - 1 - along;
        for (int q = 0; q < (across ? size.height() : size.width()); ++q) {
          const int x = across ? p : q, y = across ? q : p;
          if (at(shown.frame, x, y) != at(picture, x, y)) return false;
        }
        return true;
      };
      int edge = 0;
      while (edge < length && line(edge, newFrame)) ++edge;
      for (int along = edge + band + 1; along < length && fault.empty(); ++along) {
        if (!line(along, oldFrame)) fault = "trace at line " + std::to_string(along);
      }
      if (edge < lastEdge) fault = "edge moved back";
      if (!fault.empty()) {
        fault += " at " + std::to_string(shown.elapsedMs) + " ms";
        break;
      }
      lastEdge = edge;
    }
    EXPECT_TRUE(fault.empty()) << "variant " << variant << ": " << fault;
    EXPECT_GT(lastEdge, length * 9 / 10) << variant;
  }
}

// Frames under 11 pixels make a band one pixel wide or high: it shows the
// new picture, and the run ends on it.
TEST(FadeUnfold, TinyFramesEndOnTheNewPicture) {
  for (QSize size : {QSize(1, 1), QSize(10, 3), QSize(3, 10), QSize(11, 11)}) {
    for (int effect = 117; effect <= 120; ++effect) {
      OfflineTransition transition(oldPicture(size), newPicture(size), {effect, 1000, 100, 1});
      EXPECT_SAME_FRAME(transition.run(), newPicture(size)) << effect << " at " << size.width() << "x" << size.height();
    }
  }
}

}  // namespace
}  // namespace trans
