#include "manual_clock.h"
#include "offline_transition.h"
#include "random.h"
#include "runners.h"
#include "slide_pieces.h"
#include "slide_runner.h"
#include "smooth_slide.h"
#include "transition_environment.h"
#include "transition_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace trans {
namespace {

using Offset = TSmoothSlide::Offset;

// Every pixel distinct for frames up to 1024 × 1024, and old and new apart.
QImage picture(QSize size, int salt) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      image.setPixel(x, y, qRgb(x & 255, y & 255, ((x >> 8) | ((y >> 8) << 2)) + salt * 16));
    }
  }
  return image;
}

QImage oldPicture(QSize size) { return picture(size, 1); }
QImage newPicture(QSize size) { return picture(size, 9); }

// What a piece shows with the whole-pixel offset `offset`: pixel p of the
// window shows source(p − offset) where that point is inside the window too.
void showThroughWindow(QImage& screen, const QImage& source, const EdgeRect& window, int dx, int dy) {
  for (int y = window.top; y < window.bottom; ++y) {
    for (int x = window.left; x < window.right; ++x) {
      const int sx = x - dx;
      const int sy = y - dy;
      if (sx >= window.left && sx < window.right && sy >= window.top && sy < window.bottom) {
        screen.setPixel(x, y, source.pixel(sx, sy));
      }
    }
  }
}

struct Shown {
  int64_t elapsedMs = 0;
  QImage screen;
};

// The frames of effect `variant` (the slides are effects 1–22) as presented.
std::vector<Shown> framesOf(int variant, QSize size, int durationMs, double fps = 100) {
  std::vector<Shown> frames;
  OfflineTransition transition(oldPicture(size), newPicture(size), {variant, durationMs, fps, 1});
  transition.run([&](int64_t elapsed, const QImage& screen, TransitionFlags&) { frames.push_back({elapsed, screen.copy()}); });
  return frames;
}

std::optional<Shown> frameAtExactly(const std::vector<Shown>& frames, int64_t ms) {
  for (const Shown& frame : frames) {
    if (frame.elapsedMs == ms) return frame;
  }
  return std::nullopt;
}

// The first presented frame, composed from the piece table: every piece at
// its start offset (or its end offset when it lasts no time), over the old
// frame, in creation order; the anchored folds as their start slit.
QImage expectedFirstFrame(int variant, QSize size, int durationMs) {
  const QImage oldFrame = oldPicture(size);
  const QImage newFrame = newPicture(size);
  QImage screen = oldFrame.copy();
  const SlidePieceSet set = slidePieces(variant, size.width(), size.height(), durationMs);
  for (int i = 0; i < set.slideCount; ++i) {
    const auto& piece = set.slides[static_cast<size_t>(i)];
    const Offset at = piece.durationMs > 0 ? piece.start : piece.end;
    showThroughWindow(screen, piece.source == TSmoothSlide::Picture::Old ? oldFrame : newFrame, piece.window,
                      static_cast<int>(at.x), static_cast<int>(at.y));
  }
  for (int i = 0; i < set.foldCount; ++i) {
    const auto& fold = set.folds[static_cast<size_t>(i)];
    const int x = fold.durationMs > 0 ? fold.startX : fold.endX;
    const EdgeRect slit = EdgeRect{std::min(x, fold.startX), fold.y, std::max(x, fold.startX) + fold.width,
                                   fold.y + fold.height}
                              .clippedTo(size.width(), size.height());
    for (int y = slit.top; y < slit.bottom; ++y) {
      for (int px = slit.left; px < slit.right; ++px) screen.setPixel(px, y, newFrame.pixel(px, y));
    }
  }
  return screen;
}

class Slides : public testing::TestWithParam<int> {};

TEST_P(Slides, FirstFrameIsThePiecesAtTheirStartAndTheLastIsTheNewFrame) {
  const int variant = GetParam();
  for (const QSize size : {QSize(64, 48), QSize(61, 45)}) {
    const std::vector<Shown> frames = framesOf(variant, size, 1000);
    ASSERT_GE(frames.size(), 3u) << size.width();
    EXPECT_EQ(frames.front().elapsedMs, 0);
    EXPECT_EQ(frames.front().screen, expectedFirstFrame(variant, size, 1000)) << "width " << size.width();
    EXPECT_EQ(frames.back().screen, newPicture(size)) << "width " << size.width();
    EXPECT_GE(frames[frames.size() - 2].elapsedMs, 1000 - 11);  // the last intermediate frame
  }
}

// The runner alone, without the driver's closing whole frame: when it returns
// its pieces have covered every pixel with the new frame, and every copy was
// whole pixels (a stretched or misplaced part would differ).
TEST_P(Slides, PiecesCoverTheWholeFrameWhenTheyArrive) {
  const int variant = GetParam();
  for (const QSize size : {QSize(64, 48), QSize(101, 67), QSize(1, 1), QSize(3, 2)}) {
    class Stepper : public FramePresenter {
     public:
      explicit Stepper(platform::ManualClock& clock) : clock_(clock) {}
      void presentFrame(const QImage&, const std::vector<EdgeRect>&) override { clock_.advanceMs(7); }

     private:
      platform::ManualClock& clock_;
    };
    platform::ManualClock clock(5000);
    platform::Random random(1);
    TransitionFlags flags;
    Stepper presenter(clock);
    TransitionSurface surface(newPicture(size), oldPicture(size), presenter);
    const TransitionEnvironment environment{clock, [&clock](int ms) { clock.advanceMs(ms); }, flags, random, 700};
    RunSlides(surface, environment, variant);
    EXPECT_EQ(surface.accumulated(), surface.NewFrame) << "width " << size.width();
    EXPECT_EQ(surface.WorkFrame, surface.NewFrame) << "width " << size.width();
    EXPECT_GT(surface.presentedFrames(), 10);  // about 700 ms at 8 ms a frame, even for a pixel
  }
}

TEST_P(Slides, SkipEndsWithinOneFrameOnTheNewFrame) {
  const int variant = GetParam();
  const QSize size(40, 30);
  int frames = 0;
  OfflineTransition transition(oldPicture(size), newPicture(size), {variant, 2000, 60, 1});
  const QImage last = transition.run([&](int64_t, const QImage&, TransitionFlags& flags) {
    if (++frames == 3) flags.TransitionSkip = true;
  });
  EXPECT_EQ(transition.presentedFrames(), 4);  // three, then the complete new frame
  EXPECT_EQ(last, newPicture(size));
}

// Keeps a screen from the changed rectangles alone, as a window does, and
// records every frame as built.
class Recorder : public FramePresenter {
 public:
  explicit Recorder(QImage screen) : screen_(std::move(screen)) {}
  void presentFrame(const QImage& workFrame, const std::vector<EdgeRect>& changed) override {
    for (const EdgeRect& rect : changed) copyPart(workFrame, rect, screen_, rect);
    screenFollows = screenFollows && screen_ == workFrame;
    frames.push_back(workFrame.copy());
  }
  std::vector<QImage> frames;
  bool screenFollows = true;

 private:
  QImage screen_;
};

// The fast path leaves out parts already on the screen; every frame it builds,
// and every screen kept from its changed rectangles, equals the plain path's.
void expectSameFramesOnBothPaths(const SlidePieceSet& pieces, QSize size, const std::string& label) {
  std::vector<QImage> built[2];
  for (const SlideRunner::Path path : {SlideRunner::Path::Plain, SlideRunner::Path::Fast}) {
    Recorder recorder(oldPicture(size));
    TransitionSurface surface(newPicture(size), oldPicture(size), recorder);
    SlideRunner runner(surface, pieces, 0, path);
    int64_t t = 0;
    while (runner.frame(t)) t += 13;
    recorder.frames.push_back(surface.WorkFrame.copy());  // the frame in which all arrived
    EXPECT_TRUE(recorder.screenFollows) << label;
    built[path == SlideRunner::Path::Fast ? 1 : 0] = recorder.frames;
  }
  ASSERT_EQ(built[0].size(), built[1].size()) << label;
  for (size_t i = 0; i < built[0].size(); ++i) EXPECT_EQ(built[0][i], built[1][i]) << "frame " << i << " " << label;
}

TEST_P(Slides, FastPathDrawsThePlainPathsFrames) {
  const int variant = GetParam();
  for (const QSize size : {QSize(64, 48), QSize(61, 45), QSize(7, 5)}) {
    for (const int durationMs : {700, 40}) {
      expectSameFramesOnBothPaths(slidePieces(variant, size.width(), size.height(), durationMs), size,
                                  "width " + std::to_string(size.width()) + " duration " + std::to_string(durationMs));
    }
  }
}

// A piece that has arrived is still drawn while a piece drawn before it
// slides over its window.
TEST(Slides, FastPathRedrawsAnArrivedPieceThatAnEarlierOneCovers) {
  const QSize size(40, 20);
  SlidePieceSet pieces;
  pieces.add(SlidePieceSet::Slide{{-40, 0}, TSmoothSlide::Picture::New, {0, 0, 40, 20}, {}, 500});
  pieces.add(SlidePieceSet::Slide{{0, 0}, TSmoothSlide::Picture::New, {20, 0, 40, 20}, {}, 0});
  expectSameFramesOnBothPaths(pieces, size, "overlapping");
}

INSTANTIATE_TEST_SUITE_P(AllVariants, Slides, testing::Range(1, 23));

TEST(Slides, PlainSlidesAreHalfWayAtHalfTheDuration) {
  struct Case {
    int variant;
    int startX;  // in frame widths
    int startY;  // in frame heights
  };
  const Case cases[] = {{1, -1, -1}, {2, 1, -1}, {3, 1, 1}, {4, -1, 1}, {5, -1, 0}, {6, 1, 0}, {7, 0, 1}, {8, 0, -1}};
  // 100 frames a second and 1 ms between frames: a frame every 11 ms, one at 550.
  for (const QSize size : {QSize(64, 48), QSize(65, 47)}) {
    for (const Case& c : cases) {
      const std::vector<Shown> frames = framesOf(c.variant, size, 1100);
      const std::optional<Shown> half = frameAtExactly(frames, 550);
      ASSERT_TRUE(half) << c.variant;
      const double x = c.startX * size.width() / 2.0;
      const double y = c.startY * size.height() / 2.0;
      bool matched = false;
      for (int dx = static_cast<int>(std::floor(x)) - 1; dx <= static_cast<int>(std::ceil(x)) + 1 && !matched; ++dx) {
        for (int dy = static_cast<int>(std::floor(y)) - 1; dy <= static_cast<int>(std::ceil(y)) + 1 && !matched; ++dy) {
          QImage expected = oldPicture(size);
          showThroughWindow(expected, newPicture(size), {0, 0, size.width(), size.height()}, dx, dy);
          matched = half->screen == expected;
        }
      }
      EXPECT_TRUE(matched) << "variant " << c.variant << " width " << size.width();
    }
  }
}

// Durations mix pixels into milliseconds: D − size + j · (size ÷ 10).
TEST(Slides, StaggeredColumnsWithAShortDuration) {
  for (const int variant : {14, 16}) {
    const bool falling = variant == 14;
    const QSize size = falling ? QSize(40, 768) : QSize(768, 40);
    const SlidePieceSet set = slidePieces(variant, size.width(), size.height(), 500);
    ASSERT_EQ(set.slideCount, 10);
    for (int j = 1; j <= 10; ++j) {
      const auto& piece = set.slides[static_cast<size_t>(j - 1)];
      EXPECT_EQ(piece.durationMs, 500 - 768 + 76 * j) << j;
      const float start = static_cast<float>(std::nearbyint(0.75 * 768 * (j - 1) - j * 768));
      EXPECT_EQ(piece.start, falling ? (Offset{0, start}) : (Offset{start, 0})) << j;
    }
    EXPECT_EQ(set.slides[9].durationMs, 492);

    const std::vector<Shown> frames = framesOf(variant, size, 500);
    ASSERT_GE(frames.size(), 3u);
    // The first three columns last no time: in place in the first frame; the
    // others start out of sight.
    const EdgeRect arrived = falling ? EdgeRect{0, 0, 12, 768} : EdgeRect{0, 0, 768, 12};
    QImage expected = oldPicture(size);
    showThroughWindow(expected, newPicture(size), arrived, 0, 0);
    EXPECT_EQ(frames.front().screen, expected) << variant;
    // The last column is still moving until 492 ms; the frame in which it
    // arrives is not shown, the complete new frame follows.
    const int64_t lastMoving = frames[frames.size() - 2].elapsedMs;
    EXPECT_LT(lastMoving, 492);
    EXPECT_GE(lastMoving, 492 - 11);
    EXPECT_NE(frames[frames.size() - 2].screen, newPicture(size));
    EXPECT_EQ(frames.back().screen, newPicture(size));
  }
}

TEST(Slides, BlindsStartOneBlindWidthOut) {
  const SlidePieceSet right = slidePieces(21, 1024, 16, 1000);
  const SlidePieceSet left = slidePieces(22, 1024, 16, 1000);
  ASSERT_EQ(right.slideCount, 10);
  int edge = 0;
  for (int j = 0; j < 10; ++j) {
    const auto& blind = right.slides[static_cast<size_t>(j)];
    EXPECT_EQ(blind.start, (Offset{-103, 0})) << j;
    EXPECT_EQ(left.slides[static_cast<size_t>(j)].start, (Offset{103, 0})) << j;
    EXPECT_EQ(blind.window.left, edge);
    EXPECT_GE(blind.window.width(), 102);
    EXPECT_LE(blind.window.width(), 103);
    edge = blind.window.right;
  }
  EXPECT_EQ(edge, 1024);

  // Half way the content of every blind is shifted by half a blind (51.5 px).
  const QSize size(1024, 6);
  for (const int variant : {21, 22}) {
    const std::optional<Shown> half = frameAtExactly(framesOf(variant, size, 1100), 550);
    ASSERT_TRUE(half);
    const SlidePieceSet set = slidePieces(variant, size.width(), size.height(), 1100);
    for (int j = 0; j < 10; ++j) {
      const EdgeRect window = set.slides[static_cast<size_t>(j)].window;
      bool matched = false;
      for (const int shift : {51, 52}) {
        QImage expected = oldPicture(size);
        showThroughWindow(expected, newPicture(size), window, variant == 21 ? -shift : shift, 0);
        matched = matched || expected.copy(window.left, 0, window.width(), 6) ==
                                 half->screen.copy(window.left, 0, window.width(), 6);
      }
      EXPECT_TRUE(matched) << "variant " << variant << " blind " << j;
    }
  }
}

TEST(Slides, DoorCloseWithAnOddWidthHasTheWiderHalfOnTheRight) {
  const QSize size(101, 20);
  const SlidePieceSet set = slidePieces(9, 101, 20, 1100);
  ASSERT_EQ(set.slideCount, 2);
  EXPECT_EQ(set.slides[0].window, (EdgeRect{0, 0, 50, 20}));
  EXPECT_EQ(set.slides[0].start, (Offset{-50, 0}));
  EXPECT_EQ(set.slides[1].window, (EdgeRect{50, 0, 101, 20}));
  EXPECT_EQ(set.slides[1].start, (Offset{50, 0}));

  const std::vector<Shown> frames = framesOf(9, size, 1100);
  // At the start the right half's picture, 50 px out of its 51 px window,
  // still shows its first column at the right edge.
  QImage first = oldPicture(size);
  showThroughWindow(first, newPicture(size), {50, 0, 101, 20}, 50, 0);
  EXPECT_EQ(first.pixel(100, 3), newPicture(size).pixel(50, 3));
  EXPECT_EQ(frames.front().screen, first);
  // Half way both halves are 25 px from home.
  const std::optional<Shown> half = frameAtExactly(frames, 550);
  ASSERT_TRUE(half);
  QImage expected = oldPicture(size);
  showThroughWindow(expected, newPicture(size), {0, 0, 50, 20}, -25, 0);
  showThroughWindow(expected, newPicture(size), {50, 0, 101, 20}, 25, 0);
  EXPECT_EQ(half->screen, expected);
  EXPECT_EQ(frames.back().screen, newPicture(size));
}

TEST(Slides, DoorOpenMovesTheOldHalvesOutOverTheGrowingNewFrame) {
  const QSize size(100, 20);
  const QImage oldFrame = oldPicture(size);
  const QImage newFrame = newPicture(size);
  const std::vector<Shown> frames = framesOf(10, size, 1100);
  // First frame: the old frame with a 2-pixel slit of the new one at the centre.
  QImage first = oldFrame.copy();
  for (int y = 0; y < 20; ++y) {
    first.setPixel(49, y, newFrame.pixel(49, y));
    first.setPixel(50, y, newFrame.pixel(50, y));
  }
  EXPECT_EQ(frames.front().screen, first);

  // Half way: each old half 25 px out, the new frame between them (its edges
  // may round either way by one pixel).
  const std::optional<Shown> half = frameAtExactly(frames, 550);
  ASSERT_TRUE(half);
  for (int y = 0; y < 20; y += 7) {
    for (int x = 0; x < 100; ++x) {
      const QRgb shown = half->screen.pixel(x, y);
      if (x < 24) {
        EXPECT_EQ(shown, oldFrame.pixel(x + 25, y)) << x;
      } else if (x >= 26 && x < 74) {
        EXPECT_EQ(shown, newFrame.pixel(x, y)) << x;
      } else if (x >= 76) {
        EXPECT_EQ(shown, oldFrame.pixel(x - 25, y)) << x;
      } else if (x < 50) {
        EXPECT_TRUE(shown == oldFrame.pixel(x + 25, y) || shown == newFrame.pixel(x, y)) << x;
      } else {
        EXPECT_TRUE(shown == oldFrame.pixel(x - 25, y) || shown == newFrame.pixel(x, y)) << x;
      }
    }
  }
  EXPECT_EQ(frames.back().screen, newFrame);
}

TEST(Slides, AbortWithoutTheFinalFrameLeavesTheLastIntermediateFrame) {
  const QSize size(48, 32);
  QImage lastShown;
  int frames = 0;
  OfflineTransition transition(oldPicture(size), newPicture(size), {11, 1000, 60, 1});
  const QImage screen = transition.run([&](int64_t, const QImage& shown, TransitionFlags& flags) {
    if (++frames == 5) {
      lastShown = shown.copy();
      flags.SkipFinalFrame = true;
      flags.TransitionAbort = true;
    }
  });
  EXPECT_EQ(transition.presentedFrames(), 5);
  EXPECT_EQ(screen, lastShown);
  EXPECT_NE(screen, newPicture(size));
  EXPECT_NE(screen, oldPicture(size));
}

TEST(Slides, TwoSidedColumnsMeetAndOverlapAsDrawn) {
  for (const int size : {1024, 1025, 1366, 61}) {
    const SlidePieceSet sides = slidePieces(19, size, 600, 1000);
    const SlidePieceSet ends = slidePieces(20, 600, size, 1000);
    ASSERT_EQ(sides.slideCount, 20);
    ASSERT_EQ(ends.slideCount, 20);
    for (int j = 1; j <= 10; ++j) {
      const int k = 11 - j;
      const int meet = static_cast<int>(std::nearbyint(k * size / 10.0));
      const EdgeRect left = sides.slides[static_cast<size_t>(j - 1)].window;
      const EdgeRect right = sides.slides[static_cast<size_t>(10 + k - 1)].window;
      EXPECT_EQ(left.right, meet) << size << " band " << j;
      EXPECT_EQ(right.left, meet) << size << " band " << j;
      EXPECT_EQ(left.top, right.top);
      EXPECT_EQ(left.bottom, right.bottom);
      EXPECT_EQ(sides.slides[static_cast<size_t>(10 + k - 1)].start.x,
                static_cast<float>(std::nearbyint(size * k - 0.75 * size * (k - 1))));

      const EdgeRect upper = ends.slides[static_cast<size_t>(j - 1)].window;
      const EdgeRect lower = ends.slides[static_cast<size_t>(10 + k - 1)].window;
      EXPECT_EQ(upper.bottom, meet) << size << " column " << j;
      EXPECT_EQ(lower.top, meet - 1) << size << " column " << j;
      EXPECT_EQ(upper.left, lower.left);
      EXPECT_EQ(upper.right, lower.right);
    }
  }
}

// Whole-pixel copies: source and destination always have the same size, and
// the content lands within half a pixel of where the offset puts it.
TEST(SmoothSlide, RoundedRectanglesKeepTheirSize) {
  for (const float x : {-50.5f, -49.5f, -0.5f, 0.5f, 1.5f, 2.5f, 12.25f, -12.75f}) {
    for (const int left : {0, 3, 50}) {
      TSmoothSlide piece;
      piece.Init({x, -x}, TSmoothSlide::Picture::New, left, left, left + 101, left + 77, {x, -x}, 0, 0);
      piece.Step(10);
      const EdgeRect dst = piece.roundedDst();
      const EdgeRect src = piece.roundedSrc();
      EXPECT_EQ(dst, piece.DstRectF.rounded());
      EXPECT_EQ(dst.width(), src.width()) << x << " " << left;
      EXPECT_EQ(dst.height(), src.height()) << x << " " << left;
      EXPECT_LE(std::abs(dst.left - src.left - x), 0.5f) << x << " " << left;
      EXPECT_LE(std::abs(dst.top - src.top + x), 0.5f) << x << " " << left;
      const EdgeRect plain = piece.SrcRectF.rounded();
      EXPECT_LE(std::abs(plain.left - src.left) + std::abs(plain.right - src.right), 1) << x << " " << left;
    }
  }
}

TEST(SmoothSlide, MovesLinearlyAndHoldsItsEnd) {
  TSmoothSlide piece;
  piece.Init({-100, 40}, TSmoothSlide::Picture::New, 0, 0, 100, 50, {0, 0}, 1000, 2000);
  EXPECT_TRUE(piece.Step(2000));
  EXPECT_EQ(piece.DstRectF, (EdgeRectF{0, 40, 0, 50}));  // nothing of the picture inside yet
  EXPECT_TRUE(piece.Step(2250));
  EXPECT_EQ(piece.CurPos, (Offset{-75, 30}));
  EXPECT_EQ(piece.DstRectF, (EdgeRectF{0, 30, 25, 50}));
  EXPECT_EQ(piece.SrcRectF, (EdgeRectF{75, 0, 100, 20}));
  EXPECT_FALSE(piece.Step(3000));
  EXPECT_EQ(piece.DstRectF, (EdgeRectF{0, 0, 100, 50}));
  EXPECT_TRUE(piece.Step(1999));  // a clock before the start shows the end (and counts as moving)
  EXPECT_EQ(piece.CurPos, (Offset{0, 0}));

  piece.Init({-100, 0}, TSmoothSlide::Picture::New, 0, 0, 99, 50, {0, 0}, 1000, 0);
  piece.Step(0);
  EXPECT_TRUE(piece.hidden());  // wholly outside its window: not drawn
  piece.Init({5, 0}, TSmoothSlide::Picture::New, 0, 0, 100, 50, {0, 0}, -10, 0);
  EXPECT_FALSE(piece.Step(0));  // no time at all: at its end at once
  EXPECT_EQ(piece.CurPos, (Offset{0, 0}));
}

}  // namespace
}  // namespace trans
