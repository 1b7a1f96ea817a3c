#pragma once

// Fixtures of the effect tests: distinct pictures, frame comparison, and a
// runner driven alone on a manual clock.

#include "effect_table.h"
#include "manual_clock.h"
#include "random.h"
#include "transition_environment.h"
#include "transition_surface.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace trans::testing {

// Every pixel distinct for frames up to 1024 × 1024, and old and new apart.
inline QImage picture(QSize size, int salt) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) line[x] = qRgb(x & 255, y & 255, ((x >> 8) | ((y >> 8) << 2)) + salt * 16);
  }
  return image;
}

inline QImage oldPicture(QSize size) { return picture(size, 1); }
inline QImage newPicture(QSize size) { return picture(size, 9); }

inline QRgb at(const QImage& image, int x, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; }

// The largest difference of any channel, and where it is, for a readable failure.
inline std::string largestDifference(const QImage& actual, const QImage& expected, int* largest = nullptr) {
  if (actual.size() != expected.size()) return "sizes differ";
  int worst = 0, wx = 0, wy = 0;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      const QRgb a = at(actual, x, y), e = at(expected, x, y);
      const int d = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)), std::abs(qBlue(a) - qBlue(e))});
      if (d > worst) worst = d, wx = x, wy = y;
    }
  }
  if (largest) *largest = worst;
  return "largest difference " + std::to_string(worst) + " at (" + std::to_string(wx) + ", " + std::to_string(wy) + ")";
}

#define EXPECT_SAME_FRAME(actual, expected) \
  EXPECT_TRUE((actual) == (expected)) << ::trans::testing::largestDifference(actual, expected)

// Frames within `tolerance` per channel.
#define EXPECT_NEAR_FRAME(actual, expected, tolerance)                                    \
  do {                                                                                      \
    int largest_ = 0;                                                                       \
    const std::string where_ = ::trans::testing::largestDifference(actual, expected, &largest_); \
    EXPECT_LE(largest_, tolerance) << where_;                                               \
  } while (0)

struct Shown {
  int64_t elapsedMs = 0;
  QImage frame;
};

// Records each presented WorkFrame (the whole picture being shown) and
// advances the clock by `frameMs` per frame.
class RecordingPresenter : public FramePresenter {
 public:
  RecordingPresenter(platform::ManualClock& clock, int64_t start, int frameMs)
      : clock_(clock), start_(start), frameMs_(frameMs) {}
  void presentFrame(const QImage& workFrame, const std::vector<EdgeRect>&) override {
    frames.push_back({clock_.nowMs() - start_, workFrame.copy()});
    clock_.advanceMs(frameMs_);
  }
  std::vector<Shown> frames;

 private:
  platform::ManualClock& clock_;
  int64_t start_;
  int frameMs_;
};

// A runner on its own (no final frame) from old to new: each presented frame
// advances the clock by `frameMs`, each sleep by its length.
inline std::vector<Shown> runAlone(EffectRunner runner, int variant, const QImage& oldFrame, const QImage& newFrame,
                                   int durationMs, int frameMs) {
  platform::ManualClock clock(5000);
  TransitionFlags flags;
  platform::Random random(1);
  RecordingPresenter presenter(clock, clock.nowMs(), frameMs);
  TransitionSurface surface(newFrame, oldFrame, presenter);
  const TransitionEnvironment environment{clock, [&clock](int ms) { clock.advanceMs(ms); }, flags, random, durationMs};
  runner(surface, environment, variant);
  return std::move(presenter.frames);
}

// The frame presented at `atMs`; a null image when there was none.
inline QImage frameAt(const std::vector<Shown>& frames, int64_t atMs) {
  for (const Shown& shown : frames) {
    if (shown.elapsedMs == atMs) return shown.frame;
  }
  return QImage();
}

// round(x / 255), the blends' rounding, worked out in floating point.
inline int divide255(int x) { return static_cast<int>(std::floor(x / 255.0 + 0.5)); }

// `over` at alpha `alpha` over `under`, per channel.
inline QRgb blended(QRgb over, QRgb under, int alpha) {
  const auto mix = [alpha](int o, int u) { return divide255(o * alpha + u * (255 - alpha)); };
  return qRgb(mix(qRed(over), qRed(under)), mix(qGreen(over), qGreen(under)), mix(qBlue(over), qBlue(under)));
}

}  // namespace trans::testing
