#include "manual_clock.h"
#include "offline_transition.h"
#include "random.h"
#include "runners.h"
#include "transition_environment.h"
#include "transition_surface.h"
#include "effect_table.h"
#include "fold.h"
#include "smooth_fold.h"
#include "wipe_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace trans {
namespace {

const std::vector<int> kWipes = effectsOfFamily("Wipes");
const std::vector<int> kLineDrops = effectsOfFamily("LineDrop");

std::vector<int> wipesAndLineDrops() {
  std::vector<int> effects = kWipes;
  effects.insert(effects.end(), kLineDrops.begin(), kLineDrops.end());
  return effects;
}

// Every pixel distinct for frames up to 1024 × 1024 (neighbouring columns
// and rows differ in every row and column), and old and new apart everywhere.
QImage picture(QSize size, int salt) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) line[x] = qRgb(x & 255, y & 255, ((x >> 8) | ((y >> 8) << 2)) + salt * 16);
  }
  return image;
}

QImage oldPicture(QSize size) { return picture(size, 1); }
QImage newPicture(QSize size) { return picture(size, 9); }

QRgb at(const QImage& image, int x, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; }

// The old picture with the new one wherever `isNew` holds.
QImage mixed(QSize size, const std::function<bool(int x, int y)>& isNew) {
  const QImage oldFrame = oldPicture(size);
  const QImage newFrame = newPicture(size);
  QImage image = oldFrame.copy();
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      if (isNew(x, y)) reinterpret_cast<QRgb*>(image.scanLine(y))[x] = at(newFrame, x, y);
    }
  }
  return image;
}

// The first pixel in which two frames differ, for a readable failure.
std::string firstDifference(const QImage& actual, const QImage& expected) {
  if (actual.size() != expected.size()) return "sizes differ";
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      if (at(actual, x, y) != at(expected, x, y)) {
        return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return "equal";
}

#define EXPECT_SAME_FRAME(actual, expected) EXPECT_TRUE((actual) == (expected)) << firstDifference(actual, expected)

struct Shown {
  int64_t elapsedMs = 0;
  QImage screen;
};

// Every frame presented by `effect`, the driver's final frame included.
std::vector<Shown> framesOf(int effect, QSize size, int durationMs, double fps) {
  std::vector<Shown> frames;
  OfflineTransition transition(oldPicture(size), newPicture(size), {effect, durationMs, fps, 1});
  transition.run([&](int64_t elapsed, const QImage& screen, TransitionFlags&) { frames.push_back({elapsed, screen.copy()}); });
  return frames;
}

// A wipe runner on its own (no final frame) on a manual clock that advances
// `frameMs` per presented frame and by every sleep.
struct DirectRun {
  std::vector<QPoint> unrevealed;  // where what persists on the screen is not the new picture
  int64_t elapsedMs = 0;
  int64_t copiedArea = 0;  // pixels handed to the screen after the first frame
  int presentedFrames = 0;
};

class CountingPresenter : public FramePresenter {
 public:
  CountingPresenter(platform::ManualClock& clock, int frameMs) : clock_(clock), frameMs_(frameMs) {}
  void presentFrame(const QImage&, const std::vector<EdgeRect>& changed) override {
    // The first presentation hands over the whole frame; count what follows.
    if (frames_++ > 0) {
      for (const EdgeRect& rect : changed) area_ += static_cast<int64_t>(rect.width()) * rect.height();
    }
    clock_.advanceMs(frameMs_);
  }
  int64_t area() const { return area_; }
  int frames() const { return frames_; }

 private:
  platform::ManualClock& clock_;
  int frameMs_;
  int frames_ = 0;
  int64_t area_ = 0;
};

DirectRun runWipesAlone(int variant, QSize size, int durationMs, int frameMs) {
  platform::ManualClock clock(5000);
  TransitionFlags flags;
  platform::Random random(1);
  CountingPresenter presenter(clock, frameMs);
  TransitionSurface surface(newPicture(size), oldPicture(size), presenter);
  const TransitionEnvironment environment{clock, [&clock](int ms) { clock.advanceMs(ms); }, flags, random, durationMs};
  RunWipes(surface, environment, variant);
  DirectRun run{{}, clock.nowMs() - 5000, presenter.area(), presenter.frames()};
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      if (at(surface.accumulated(), x, y) != at(surface.NewFrame, x, y)) run.unrevealed.emplace_back(x, y);
    }
  }
  return run;
}

// ---------------------------------------------------------------- pieces

TEST(TSmoothFold, PlainStripsFollowEachOtherAndEnterAtTheEdge) {
  TSmoothFold strip;
  // From 100 px left of a 100-px frame to its right border in 1000 ms: 0.2 px/ms.
  strip.Init(-100, 0, false, 100, 10, 10, 0, 0, 100, 1000, 0);
  EXPECT_TRUE(strip.Step(250));  // at -50: still outside, nothing
  EXPECT_EQ(strip.DstRect, EdgeRect{});
  EXPECT_TRUE(strip.Step(600));  // crossed the edge: from the edge to 20
  EXPECT_EQ(strip.SrcRect, (EdgeRect{0, 0, 20, 10}));
  EXPECT_EQ(strip.DstRect, strip.SrcRect);
  EXPECT_TRUE(strip.Step(850));  // only what was swept since: 20 to 70
  EXPECT_EQ(strip.DstRect, (EdgeRect{20, 0, 70, 10}));
  EXPECT_FALSE(strip.Step(1300));  // late: jumps to the end point and stops
  EXPECT_EQ(strip.DstRect, (EdgeRect{70, 0, 100, 10}));
  EXPECT_FALSE(strip.Step(1400));  // a finished strip copies nothing more
  EXPECT_TRUE(strip.DstRect.isEmpty());
}

TEST(TSmoothFold, AnchoredRectangleSpansFromTheStartPoint) {
  TSmoothFold box;
  box.Init(80, 60, true, 80, 60, 0, 0, 0, 0, 400, 1000);
  EXPECT_TRUE(box.Step(1100));
  EXPECT_EQ(box.DstRect, (EdgeRect{60, 45, 80, 60}));
  EXPECT_TRUE(box.Step(1300));
  EXPECT_EQ(box.DstRect, (EdgeRect{20, 15, 80, 60}));
  TSmoothFold instant;  // no duration: at the end point at once, no division
  instant.Init(0, 0, true, 80, 60, 0, 0, 60, 80, 0, 1000);
  EXPECT_FALSE(instant.Step(1000));
  EXPECT_EQ(instant.DstRect, (EdgeRect{0, 0, 80, 60}));
}

TEST(TFold, BarJumpsAndKeepsItsLastPlace) {
  TFold bar;
  // A bar 3 wide extending to the left from x = 10, moving 4 left per step.
  bar.Init(10, 0, 10, 5, 0, -4, 3, 5, -3);
  EXPECT_TRUE(bar.Step());
  EXPECT_EQ(bar.DstRect, (EdgeRect{7, 0, 10, 5}));
  EXPECT_TRUE(bar.Step());
  EXPECT_EQ(bar.DstRect, (EdgeRect{3, 0, 6, 5}));
  EXPECT_FALSE(bar.Step());  // the last step: clipped at the left border
  EXPECT_EQ(bar.DstRect, (EdgeRect{0, 0, 2, 5}));
  EXPECT_FALSE(bar.Step());  // used up: the rectangle stays
  EXPECT_EQ(bar.DstRect, (EdgeRect{0, 0, 2, 5}));
  TFold outside;
  outside.Init(-20, 0, 10, 5, 0, 4, 1, 5, 3);
  EXPECT_FALSE(outside.Step());
  EXPECT_EQ(outside.DstRect, EdgeRect{});
}

// ---------------------------------------------------------------- piece sets

struct DelayCase {
  int variant;
  int expectedDelayMs;
};

// W = 1024, H = 768, D = 4000: q = 256, r = 192, m = 192; c = 128 across, 96 down.
TEST(WipePieces, FrameDelayOfEachVariant) {
  const DelayCase cases[] = {{1, 2},  {5, 2},  {14, 2}, {25, 2}, {39, 2}, {21, 15}, {22, 20}, {23, 7},
                             {24, 10}, {35, 9}, {36, 9}, {37, 9}, {38, 9}, {41, 7},  {42, 10}};
  for (const DelayCase& c : cases) {
    WipePieces pieces;
    pieces.build(c.variant, 1024, 768, 4000, 0);
    EXPECT_EQ(pieces.frameDelayMs(), c.expectedDelayMs) << "variant " << c.variant;
  }
}

TEST(WipePieces, EveryVariantFitsTheVisitedSlots) {
  for (int variant = 1; variant <= 42; ++variant) {
    WipePieces pieces;
    pieces.build(variant, 1024, 768, 4000, 0);
    EXPECT_GT(pieces.foldCount() + pieces.smoothFoldCount(), 0) << variant;
    EXPECT_LE(pieces.foldCount(), 4) << variant;
    EXPECT_LE(pieces.smoothFoldCount(), 32) << variant;
    EXPECT_FALSE(pieces.fellBack()) << variant;
  }
  WipePieces none;
  none.build(43, 1024, 768, 4000, 0);
  EXPECT_EQ(none.foldCount() + none.smoothFoldCount(), 0);
}

TEST(WipePieces, VerticalLinesFromSidesBarsOnA1024WideFrame) {
  WipePieces pieces;
  pieces.build(21, 1024, 4, 4000, 0);
  ASSERT_EQ(pieces.foldCount(), 2);
  const TFold& fromLeft = pieces.fold(0);
  const TFold& fromRight = pieces.fold(1);
  EXPECT_EQ(fromLeft.StepsLeft, 256);
  EXPECT_EQ(fromLeft.Width, 2);
  EXPECT_EQ(fromLeft.DeltaX, 4);
  EXPECT_EQ(fromRight.X, 1024);
  EXPECT_EQ(fromRight.Width, -2);
  EXPECT_EQ(fromRight.DeltaX, -4);
}

struct TinyCase {
  int variant;
  int width;
  int height;
  bool fallsBack;
};

// A step count of zero (W ÷ 4, H ÷ 4, W ÷ 8 or H ÷ 8) turns the bars into a plain wipe.
TEST(WipePieces, FramesTooSmallForTheBarsFallBackToAPlainWipe) {
  const TinyCase cases[] = {{21, 3, 100, true},  {21, 4, 1, false},  {22, 100, 3, true}, {23, 3, 100, true},
                            {24, 100, 4, false}, {35, 100, 3, true}, {36, 3, 100, true}, {37, 4, 4, false},
                            {38, 0, 0, true},    {41, 7, 100, true}, {41, 8, 1, false},  {42, 100, 7, true},
                            {42, 1, 8, false}};
  for (const TinyCase& c : cases) {
    WipePieces pieces;
    pieces.build(c.variant, c.width, c.height, 4000, 0);
    EXPECT_EQ(pieces.fellBack(), c.fallsBack) << c.variant << " at " << c.width << "x" << c.height;
    if (c.fallsBack) {
      EXPECT_EQ(pieces.foldCount(), 0);
      EXPECT_GE(pieces.smoothFoldCount(), 1);
      EXPECT_EQ(pieces.frameDelayMs(), 2);
    } else {
      EXPECT_GE(pieces.foldCount(), 2);
    }
  }
}

// ---------------------------------------------------------------- whole runs

TEST(Wipes, RunnerAloneRevealsEveryPixelInAboutTheDuration) {
  for (QSize size : {QSize(160, 96), QSize(123, 77)}) {
    for (int variant = 1; variant <= 42; ++variant) {
      // No time per frame: the step-driven bars spread their steps over the duration by their delay alone.
      const DirectRun run = runWipesAlone(variant, size, 1000, 0);
      // "Cross Lines From Bottom Right" starts its first bars a pixel inside
      // the right and bottom borders, so the corner pixel waits for the
      // final frame.
      const std::vector<QPoint> expected =
          variant == 37 ? std::vector<QPoint>{QPoint(size.width() - 1, size.height() - 1)} : std::vector<QPoint>{};
      EXPECT_EQ(run.unrevealed, expected) << "variant " << variant << " at " << size.width() << "x" << size.height();
      EXPECT_GE(run.elapsedMs, 600) << variant;
      EXPECT_LE(run.elapsedMs, 1000 + 10) << variant;
    }
  }
}

// A plain strip copies only what it newly reveals: over the whole run about
// one frame's area reaches the screen (neighbouring strips overlap by up to
// a tenth), never a frame per frame.
TEST(Wipes, PlainStripsCopyOnlyTheNewlyRevealedArea) {
  const int stripVariants[] = {1,  2,  3,  4,  9,  10, 12, 13, 14, 15, 16, 17, 18, 19,
                               20, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 39, 40};
  const QSize size(160, 96);
  const int64_t frameArea = int64_t{160} * 96;
  for (int variant : stripVariants) {
    const DirectRun run = runWipesAlone(variant, size, 1000, 8);
    EXPECT_GT(run.presentedFrames, 50) << variant;
    EXPECT_LE(run.copiedArea, frameArea * 115 / 100) << "variant " << variant;
  }
}

// Each presented frame shows only old and new pixels, and a pixel once new
// stays new; the run ends on the new picture.
TEST(Wipes, EveryWipeRevealsMonotonicallyAndEndsOnTheNewPicture) {
  for (QSize size : {QSize(160, 96), QSize(123, 77)}) {
    const QImage oldFrame = oldPicture(size);
    const QImage newFrame = newPicture(size);
    for (int effect : kWipes) {
      std::vector<uint8_t> revealed(static_cast<size_t>(size.width() * size.height()), 0);
      std::string fault;
      int frames = 0;
      OfflineTransition transition(oldFrame, newFrame, {effect, 1000, 100, 1});
      const QImage last = transition.run([&](int64_t elapsed, const QImage& screen, TransitionFlags&) {
        ++frames;
        for (int y = 0; y < size.height() && fault.empty(); ++y) {
          const auto* shownLine = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
          const auto* newLine = reinterpret_cast<const QRgb*>(newFrame.constScanLine(y));
          const auto* oldLine = reinterpret_cast<const QRgb*>(oldFrame.constScanLine(y));
          for (int x = 0; x < size.width(); ++x) {
            const QRgb shown = shownLine[x];
            uint8_t& wasNew = revealed[static_cast<size_t>(y * size.width() + x)];
            const bool isNew = shown == newLine[x];
            if (!isNew && shown != oldLine[x]) {
              fault = "foreign pixel";
            } else if (wasNew && !isNew) {
              fault = "pixel reverted";
            }
            if (!fault.empty()) {
              fault += " at (" + std::to_string(x) + ", " + std::to_string(y) + "), " + std::to_string(elapsed) + " ms";
              break;
            }
            wasNew = isNew ? 1 : 0;
          }
        }
      });
      EXPECT_TRUE(fault.empty()) << "effect " << effect << ": " << fault;
      EXPECT_GT(frames, 2) << effect;
      EXPECT_SAME_FRAME(last, newFrame);
    }
  }
}

QImage transposed(const QImage& image) {
  QImage out(image.height(), image.width(), QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) reinterpret_cast<QRgb*>(out.scanLine(x))[y] = at(image, x, y);
  }
  return out;
}

// Turns a frame of line drop `variant` into the orientation of "Line Drop
// From Right" (wipe moving right, smear over the columns to the right).
QImage asFromRight(const QImage& image, int variant) {
  switch (variant) {
    case 1:
      return image;
    case 2:
      return image.mirrored(true, false);
    case 3:
      return transposed(image);
    default:
      return transposed(image).mirrored(true, false);
  }
}

// The new picture up to the wipe edge k, then column k stretched to the
// right; the edge only moves on. Before the edge enters (it starts on the
// far border, where the smear copies nothing) the screen is the old picture.
TEST(LineDrop, NewUpToTheEdgeThenTheEdgeLineSmeared) {
  const QSize size(120, 90);
  for (int variant = 1; variant <= 4; ++variant) {
    const QImage oldFrame = asFromRight(oldPicture(size), variant);
    const QImage newFrame = asFromRight(newPicture(size), variant);
    const int w = newFrame.width();
    const int h = newFrame.height();
    int lastEdge = -1;
    std::string fault;
    int frames = 0;
    OfflineTransition transition(oldPicture(size), newPicture(size), {kLineDrops.at(size_t(variant - 1)), 1000, 100, 1});
    const QImage last = transition.run([&](int64_t elapsed, const QImage& shown, TransitionFlags&) {
      ++frames;
      if (!fault.empty()) return;
      const QImage screen = asFromRight(shown, variant);
      if (screen == oldFrame) {
        if (lastEdge >= 0) fault = "old picture after the edge entered";
        return;
      }
      int edge = 0;  // the first column that differs from the new picture, minus one
      while (edge + 1 < w) {
        bool same = true;
        for (int y = 0; y < h && same; ++y) same = at(screen, edge + 1, y) == at(newFrame, edge + 1, y);
        if (!same) break;
        ++edge;
      }
      for (int x = 0; x <= edge && fault.empty(); ++x) {
        for (int y = 0; y < h; ++y) {
          if (at(screen, x, y) != at(newFrame, x, y)) fault = "revealed part not new";
        }
      }
      for (int x = edge + 1; x < w && fault.empty(); ++x) {
        for (int y = 0; y < h; ++y) {
          if (at(screen, x, y) != at(newFrame, edge, y)) fault = "smear is not the edge line";
        }
      }
      if (edge < lastEdge) fault = "edge moved back";
      if (!fault.empty()) fault += " at " + std::to_string(elapsed) + " ms, edge " + std::to_string(edge);
      lastEdge = edge;
    });
    EXPECT_TRUE(fault.empty()) << "variant " << variant << ": " << fault;
    EXPECT_GT(frames, 50) << variant;
    EXPECT_SAME_FRAME(last, newPicture(size));
  }
}

struct FirstFrameCase {
  int effect;
  std::function<bool(int x, int y)> isNew;  // on a 160 × 96 frame
};

TEST(Wipes, FirstPresentedFrameOfEachFamily) {
  const QSize size(160, 96);
  const QImage newFrame = newPicture(size);
  const auto none = [](int, int) { return false; };
  const FirstFrameCase cases[] = {
      {23, none},  // a strip of no width yet
      {27, none},  // an anchored rectangle of no size yet
      {33, none},
      {47, none},
      {61, none},
      // q = 40: bars 2 wide at the left and right borders.
      {43, [](int x, int) { return x < 2 || x >= 158; }},
      // m = 24: a bar 4 wide at the left, one 2 high ending a row above the bottom.
      {57, [](int x, int y) { return x < 4 || (y >= 93 && y < 95); }},
      // c = 20, g = 2: the first pass only.
      {63, [](int x, int) { return x < 2; }},
  };
  for (const FirstFrameCase& c : cases) {
    const std::vector<Shown> frames = framesOf(c.effect, size, 1000, 100);
    ASSERT_GE(frames.size(), 2u) << c.effect;
    EXPECT_EQ(frames.front().elapsedMs, 0) << c.effect;
    EXPECT_SAME_FRAME(frames.front().screen, mixed(size, c.isNew)) << "effect " << c.effect;
  }
  // The line drops: the whole frame is the first column or row of the new
  // picture, or nothing when the edge line lies beyond the border.
  const QImage fromRight = framesOf(65, size, 1000, 100).front().screen;
  const QImage fromBottom = framesOf(67, size, 1000, 100).front().screen;
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      ASSERT_EQ(at(fromRight, x, y), at(newFrame, 0, y)) << x << "," << y;
      ASSERT_EQ(at(fromBottom, x, y), at(newFrame, x, 0)) << x << "," << y;
    }
  }
  EXPECT_SAME_FRAME(framesOf(66, size, 1000, 100).front().screen, oldPicture(size));
  EXPECT_SAME_FRAME(framesOf(68, size, 1000, 100).front().screen, oldPicture(size));
}

struct HalfwayCase {
  int effect;
  std::function<bool(int x, int y)> isNew;  // on a 160 × 96 frame, D = 1000, at 500 ms
};

TEST(Wipes, HalfwayFramesOfTheTimeDrivenWipes) {
  const QSize size(160, 96);
  const HalfwayCase cases[] = {
      {23, [](int x, int) { return x < 80; }},
      {24, [](int x, int) { return x >= 80; }},
      {25, [](int, int y) { return y < 48; }},
      {26, [](int, int y) { return y >= 48; }},
      {27, [](int x, int y) { return x < 80 && y < 48; }},
      {28, [](int x, int y) { return x >= 80 && y < 48; }},
      {29, [](int x, int y) { return x >= 80 && y >= 48; }},
      {30, [](int x, int y) { return x < 80 && y >= 48; }},
      {31, [](int x, int) { return x < 40 || x >= 120; }},
      {32, [](int x, int) { return x >= 40 && x < 120; }},
      // Each corner rectangle halfway to the centre (80, 48).
      {33, [](int x, int y) { return (x < 40 || x >= 120) && (y < 24 || y >= 72); }},
      // Columns 16 wide; column j lasts j·100 ms from 48·(j−1) rows above the frame:
      // five are down, the sixth has 40 rows, the rest have not arrived.
      {36, [](int x, int y) { return x < 80 || (x < 96 && y < 40); }},
      {39, [](int x, int y) { return (x < 80) == (y < 48); }},
      {40, [](int x, int y) { return (y < 48) == (x < 80); }},
      // 32 columns 5 wide: the odd ones are down, the even ones just at the top edge.
      {52, [](int x, int) { return (x / 5) % 2 == 0; }},
      // Ten columns one after the other, 100 ms each.
      {61, [](int x, int) { return x < 80; }},
  };
  for (const HalfwayCase& c : cases) {
    OfflineTransition transition(oldPicture(size), newPicture(size), {c.effect, 1000, 125, 1});
    EXPECT_SAME_FRAME(transition.frameAt(500), mixed(size, c.isNew)) << "effect " << c.effect;
  }
}

// ---------------------------------------------------------------- timing

TEST(Wipes, UnfoldFromLeftFollowsTheClock) {
  const QSize size(1000, 4);
  struct Case {
    int atMs;
    int columns;
  };
  // 125 frames/s plus the 2 ms sleep: a frame every 10 ms, one at each moment asked.
  for (const Case c : {Case{1000, 250}, Case{2000, 500}, Case{3000, 750}}) {
    OfflineTransition transition(oldPicture(size), newPicture(size), {23, 4000, 125, 1});
    EXPECT_SAME_FRAME(transition.frameAt(c.atMs), mixed(size, [&](int x, int) { return x < c.columns; }))
        << "at " << c.atMs << " ms";
  }
}

TEST(Wipes, HorizontalLinesFromLeftOddLinesInTheFirstHalf) {
  const QSize size(100, 64);  // 32 lines of 2 rows
  OfflineTransition transition(oldPicture(size), newPicture(size), {47, 4000, 125, 1});
  // Line j (from 1) covers rows 2(j-1) and 2(j-1)+1: the odd lines are the rows 0,1, 4,5, …
  EXPECT_SAME_FRAME(transition.frameAt(2000), mixed(size, [](int, int y) { return (y / 2) % 2 == 0; }));

  const DirectRun run = runWipesAlone(25, size, 4000, 8);
  EXPECT_TRUE(run.unrevealed.empty());
  EXPECT_EQ(run.elapsedMs, 4000);
}

TEST(Wipes, VerticalLinesFromSidesBarsAndDelay) {
  const QSize size(1024, 4);
  // No time per frame: the clock moves only by the frame delay.
  const std::vector<Shown> frames = framesOf(43, size, 4000, 0);
  ASSERT_EQ(frames.size(), 256u);  // 255 frames of bars (the 256th step is not shown) and the final frame
  for (int k = 0; k < 255; ++k) {
    EXPECT_EQ(frames[static_cast<size_t>(k)].elapsedMs, 15 * k);
    // Bars from the left on columns 4i, 4i+1; from the right on 4i+2, 4i+3 counted from the right border.
    const QImage expected = mixed(size, [k](int x, int) {
      const int fromLeft = x / 4;
      const int fromRight = (1023 - x) / 4;
      return (x % 4 < 2 && fromLeft <= k) || (x % 4 >= 2 && fromRight <= k);
    });
    ASSERT_TRUE(frames[static_cast<size_t>(k)].screen == expected)
        << "frame " << k << ": " << firstDifference(frames[static_cast<size_t>(k)].screen, expected);
  }
  EXPECT_SAME_FRAME(frames.back().screen, newPicture(size));
}

TEST(Wipes, DownloadFromLeftFourInterlacedPasses) {
  const QSize size(1024, 2);
  const std::vector<Shown> frames = framesOf(63, size, 4000, 0);
  // Four passes of 128 steps; the last step is not shown; then the final frame.
  ASSERT_EQ(frames.size(), 512u);
  for (int s = 0; s < 511; ++s) {
    EXPECT_EQ(frames[static_cast<size_t>(s)].elapsedMs, 7 * s);
    // Pass k covers the offsets 2k, 2k+1 of each 8-pixel band, band by band.
    const QImage expected = mixed(size, [s](int x, int) {
      const int pass = (x % 8) / 2;
      const int band = x / 8;
      return s >= 128 * pass && band <= s - 128 * pass;
    });
    ASSERT_TRUE(frames[static_cast<size_t>(s)].screen == expected)
        << "frame " << s << ": " << firstDifference(frames[static_cast<size_t>(s)].screen, expected);
  }
  EXPECT_SAME_FRAME(frames.back().screen, newPicture(size));
}

// ---------------------------------------------------------------- stopping

TEST(Wipes, SkipEndsWithinOneFrameOnTheNewPicture) {
  const QSize size(64, 48);
  for (int effect : wipesAndLineDrops()) {
    int seen = 0;
    OfflineTransition skipped(oldPicture(size), newPicture(size), {effect, 1000, 100, 1});
    const QImage result = skipped.run([&](int64_t, const QImage&, TransitionFlags& flags) {
      if (++seen == 4) flags.TransitionSkip = true;
    });
    EXPECT_SAME_FRAME(result, newPicture(size));
    EXPECT_EQ(skipped.presentedFrames(), 5) << "effect " << effect;  // four frames, then the final one
    EXPECT_LE(skipped.elapsedMs(), 4 * (10 + 100)) << effect;  // four frames and their delays
  }
}

TEST(Wipes, AbortWithoutFinalFrameLeavesTheLastIntermediateFrame) {
  const QSize size(160, 96);
  for (int effect : {23, 27, 35, 43, 47, 57, 63, 65, 66, 67, 68}) {
    QImage fourth;
    int seen = 0;
    OfflineTransition transition(oldPicture(size), newPicture(size), {effect, 1000, 100, 1});
    const QImage result = transition.run([&](int64_t, const QImage& screen, TransitionFlags& flags) {
      if (++seen == 4) {
        fourth = screen.copy();
        flags.SkipFinalFrame = true;
        flags.TransitionAbort = true;
      }
    });
    EXPECT_EQ(transition.presentedFrames(), 4) << "effect " << effect;
    EXPECT_SAME_FRAME(result, fourth);
    EXPECT_FALSE(result == newPicture(size)) << effect;
  }
}

// ---------------------------------------------------------------- tiny frames

TEST(Wipes, TinyFramesEndOnTheNewPicture) {
  for (QSize size : {QSize(1, 1), QSize(3, 5), QSize(5, 3), QSize(7, 7), QSize(2, 40), QSize(40, 2)}) {
    for (int effect : wipesAndLineDrops()) {
      OfflineTransition transition(oldPicture(size), newPicture(size), {effect, 1000, 0, 1});
      EXPECT_SAME_FRAME(transition.run(), newPicture(size))
          << "effect " << effect << " at " << size.width() << "x" << size.height();
      EXPECT_LE(transition.elapsedMs(), 1000 + 2) << effect;
    }
  }
}

}  // namespace
}  // namespace trans
