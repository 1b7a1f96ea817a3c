// Random and spiral reveals: the seeded order, the pieces per frame, the
// frame limit and the delays that spread the steps over the duration.
#include "effect_table.h"
#include "random.h"
#include "reveal_test_support.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace trans {
namespace {

using namespace reveal_test;

// The reveal order: each entry, in turn, swapped with a random partner.
template <typename T>
void designedShuffle(std::vector<T>& order, platform::Random& random) {
  const int count = static_cast<int>(order.size());
  for (int k = 0; k < count; ++k) std::swap(order[size_t(k)], order[size_t(random.below(count))]);
}

int presentedFrames(int effect, QSize size, int durationMs, double fps, int64_t* elapsedMs = nullptr) {
  OfflineTransition transition(oldPicture(size), newPicture(size), {effect, durationMs, fps, 1});
  transition.run();
  if (elapsedMs) *elapsedMs = transition.elapsedMs();
  return transition.presentedFrames();
}

TEST(RandomReveal, HorizontalLinesComeInTheSeededOrderOnePerFrame) {
  const QSize size(8, 768);  // 384 lines of 2 rows
  const std::vector<Shown> frames = framesOf(96, size, 4000, 0);
  ASSERT_EQ(frames.size(), 385u);  // one line per frame, then the final frame
  EXPECT_EQ(frames[1].elapsedMs - frames[0].elapsedMs, 10);  // 4000 ÷ 384

  std::vector<int> order(384);
  for (int k = 0; k < 384; ++k) order[size_t(k)] = k;
  platform::Random random(1);
  designedShuffle(order, random);
  std::vector<bool> revealed(384, false);
  const QImage newFrame = newPicture(size);
  for (size_t k = 0; k < 384; ++k) {
    revealed[size_t(order[383 - k])] = true;  // consumed from the end
    for (int line = 0; line < 384; ++line) {
      for (int y : {2 * line, 2 * line + 1}) {
        ASSERT_EQ(at(frames[k].screen, 3, y) == at(newFrame, 3, y), revealed[size_t(line)])
            << "frame " << k << ", line " << line;
      }
    }
  }
}

TEST(RandomReveal, LargeEllipsesOnePerFrameInTheSeededOrder) {
  for (QSize size : {QSize(200, 150), QSize(61, 47)}) {
    const std::vector<Shown> frames = framesOf(100, size, 1000, 0);
    ASSERT_EQ(frames.size(), 122u) << size.width();  // 11 × 11 ellipses, then the final frame
  }
  const QSize size(200, 150);
  std::vector<std::pair<int, int>> cells(121);
  for (int row = 0; row <= 10; ++row) {
    for (int col = 0; col <= 10; ++col) cells[size_t(col + 11 * row)] = {col, row};
  }
  platform::Random random(1);
  designedShuffle(cells, random);
  const std::vector<Shown> frames = framesOf(100, size, 1000, 0);
  // The first two frames: the ellipses centred on the grid points of the last two cells, two cells across.
  const auto ellipseOf = [](std::pair<int, int> cell, int x, int y) {
    const auto [col, row] = cell;
    return ellipseAt(200 * (col - 1) / 10, 150 * (row - 1) / 10, 200 * (col + 1) / 10, 150 * (row + 1) / 10, x, y);
  };
  EXPECT_EQ(frameFault(frames[0].screen, [&](int x, int y) { return ellipseOf(cells[120], x, y); }), "");
  EXPECT_EQ(frameFault(frames[1].screen,
                       [&](int x, int y) { return anyOf({ellipseOf(cells[120], x, y), ellipseOf(cells[119], x, y)}); }),
            "");
}

struct CountCase {
  const char* what;
  int effect;
  QSize size;
  int frames;  // presented, the final frame included
};

TEST(RandomReveal, PiecesPerFrameAndTheFrameLimit) {
  const CountCase cases[] = {
      // 256 lines of 4 columns; (32 ÷ 4)³ = 512 frames allowed.
      {"Random Vertical Lines", 97, QSize(1024, 32), 257},
      // n = 192: 193² cells, 192 per frame.
      {"Random Rectangles", 98, QSize(1024, 768), 196},
      // n = 96: 97² cells, 96 per frame.
      {"Random Ellipses", 99, QSize(1024, 768), 100},
      // (4 ÷ 4)³ = 1 frame of the 2 lines.
      {"Random Horizontal Lines, limit 1", 96, QSize(16, 4), 2},
      // Lower than 4 pixels: no frame at all, only the final one.
      {"Random Large Ellipses, limit 0", 100, QSize(200, 3), 1},
      // Too narrow for a vertical line: nothing to draw.
      {"Random Vertical Lines, no line", 97, QSize(3, 100), 1},
      // n = H ÷ 8 = 0 would divide by zero: one cell stands in.
      {"Random Ellipses, 6 high", 99, QSize(50, 6), 2},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(presentedFrames(c.effect, c.size, 4000, 0), c.frames) << c.what;
  }
}

TEST(Spiral, InsideOutBlocksAndSteps) {
  const QSize size(1024, 768);  // blocks of 128 × 96, step 12
  const std::vector<Shown> frames = firstFrames(101, size, 4000, 0, 2);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frameFault(frames[0].screen, [](int x, int y) {
              return x >= 384 && x < 512 && y >= 288 && y < 384 ? Expect::New : Expect::Old;
            }),
            "");
  EXPECT_EQ(frameFault(frames[1].screen, [](int x, int y) {
              return x >= 384 && x < 524 && y >= 288 && y < 384 ? Expect::New : Expect::Old;
            }),
            "");
}

TEST(Spiral, OutsideInRunsAlongTheTopThenTurnsDown) {
  const QSize size(1024, 768);
  const std::vector<Shown> frames = firstFrames(102, size, 4000, 0, 77);
  ASSERT_EQ(frames.size(), 77u);
  EXPECT_EQ(frameFault(frames[0].screen, [](int x, int y) { return x < 128 && y < 96 ? Expect::New : Expect::Old; }),
            "");
  // Frames 0–74 step right by 12 up to x = 888; frame 75 stops at W − bw + 1 = 897; frame 76 moves down.
  EXPECT_EQ(frameFault(frames[76].screen,
                       [](int x, int y) { return y < 96 || (x >= 897 && y < 108) ? Expect::New : Expect::Old; }),
            "");
}

// Step-driven effects spread their steps over the duration: with frames
// that cost no time they end within D + 10 %.
TEST(StepDriven, EndWithinTheDurationAtFullHd) {
  for (int effect : {85, 96, 97, 98, 99, 100, 101, 102}) {
    int64_t elapsed = 0;
    presentedFrames(effect, QSize(1920, 1080), 2000, 0, &elapsed);
    EXPECT_LE(elapsed, 2200) << effectName(effect).toStdString();
    EXPECT_GE(elapsed, 1700) << effectName(effect).toStdString();
  }
}

}  // namespace
}  // namespace trans
