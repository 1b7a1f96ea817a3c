// What holds for every reveal effect (69–102): frames of only old and new
// pixels, a revealed pixel never reverts, the end is the new picture, a skip
// ends within one frame, and edge sizes and durations run to their end.
#include "effect_table.h"
#include "hardware_canvas.h"
#include "manual_clock.h"
#include "random.h"
#include "reveal_test_support.h"
#include "runners.h"
#include "transition_surface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trans {
namespace {

using namespace reveal_test;

std::vector<int> revealEffects() {
  std::vector<int> effects;
  for (const char* family : {"BoxOut", "BoxIn", "Ellipses", "Shapes", "RandomReveal", "Spiral"}) {
    for (int effect : effectsOfFamily(family)) effects.push_back(effect);
  }
  // Effects are grouped by family in the order listed above, not necessarily sorted by number.
  return effects;
}

// Step-driven effects draw their first piece in the first frame.
bool stepDriven(int effect) { return effect == 85 || effect >= 96; }

TEST(RevealRuns, TableNamesARunnerForEveryEffect) {
  const std::vector<int> effects = revealEffects();
  // The numbers 69 to 102 make 34 effects. The assertion stops the test here, since a missing
  // family would otherwise just shorten the loops of the other tests unnoticed.
  ASSERT_EQ(effects.size(), 34u);
  for (int effect : effects) EXPECT_NE(effectEntry(effect)->run, nullptr) << effect;
}

TEST(RevealRuns, MonotonicFromTheOldToTheNewPicture) {
  // One even and one odd size, so that halving the width or height is also tried with a remainder.
  for (QSize size : {QSize(96, 64), QSize(61, 47)}) {
    const QImage oldFrame = oldPicture(size);
    const QImage newFrame = newPicture(size);
    for (int effect : revealEffects()) {
      // One byte per pixel, kept outside the callback so that each frame is judged against the one
      // before it.
      std::vector<uint8_t> revealed(static_cast<size_t>(size.width() * size.height()), 0);
      std::string fault;
      int frames = 0;
      bool firstIsOld = false;
      // The four values are the effect, the duration in ms, the frames per second and the random
      // seed.
      OfflineTransition transition(oldFrame, newFrame, {effect, 1000, 100, 1});
      const QImage last = transition.run([&](int64_t elapsed, const QImage& screen, TransitionFlags&) {
        if (frames++ == 0) firstIsOld = screen == oldFrame;
        for (int y = 0; y < size.height() && fault.empty(); ++y) {
          for (int x = 0; x < size.width(); ++x) {
            const QRgb shown = at(screen, x, y);
            uint8_t& wasNew = revealed[static_cast<size_t>(y * size.width() + x)];
            // A pixel counts as new by colour alone, which works only because the two test
            // pictures are distinct.
            const bool isNew = shown == at(newFrame, x, y);
            if (!isNew && shown != at(oldFrame, x, y)) fault = "foreign pixel";
            // This must come before the entry is overwritten below, as it still holds the previous
            // frame's state.
            if (wasNew && !isNew) fault = "pixel reverted";
            // Once set, the text also ends the row loop and skips the scan in later frames, so the
            // first fault is the one reported.
            if (!fault.empty()) {
              fault += " at (" + std::to_string(x) + ", " + std::to_string(y) + "), " + std::to_string(elapsed) + " ms";
              break;
            }
            wasNew = isNew ? 1 : 0;
          }
        }
      });
      const std::string what = effectName(effect).toStdString() + " at " + std::to_string(size.width());
      EXPECT_EQ(fault, "") << what;
      EXPECT_GT(frames, 5) << what;
      // "Box In" keeps the old frame in a box 2·(W ÷ 2) wide: at odd sizes
      // the last column (and row) is new from the first frame on.
      const bool oddBoxIn = effect == 70 && (size.width() % 2 == 1 || size.height() % 2 == 1);
      if (!stepDriven(effect) && !oddBoxIn) {
        EXPECT_TRUE(firstIsOld) << what;
      }
      EXPECT_TRUE(last == newFrame) << what;
    }
  }
}

TEST(RevealRuns, SkipEndsWithinOneFrameOnTheNewPicture) {
  const QSize size(64, 48);
  for (int effect : revealEffects()) {
    int seen = 0;
    OfflineTransition skipped(oldPicture(size), newPicture(size), {effect, 1000, 100, 1});
    const QImage result = skipped.run([&](int64_t, const QImage&, TransitionFlags& flags) {
      // Set while the fourth frame is being reported, so the runner can notice it only after that
      // frame.
      if (++seen == 4) flags.TransitionSkip = true;
    });
    EXPECT_TRUE(result == newPicture(size)) << effect;
    EXPECT_EQ(skipped.presentedFrames(), 5) << effectName(effect).toStdString();  // four frames, then the final one
  }
}

TEST(RevealRuns, EdgeSizesAndDurationsRunToTheirEnd) {
  struct Run {
    int durationMs;
    double fps;
  };
  // At a side of 1 an integer half is 0, and the long thin sizes pair a tiny extent with a large
  // one, so steps and radii derived from either side meet their extremes.
  for (QSize size : {QSize(1, 1), QSize(2, 2), QSize(3, 1000), QSize(1000, 3)}) {
    // A duration of 1 ms is shorter than a single frame at 60 per second, so the runner may find
    // its time used up right after starting.
    for (const Run run : {Run{1, 60}, Run{300, 0}}) {
      for (int effect : revealEffects()) {
        OfflineTransition transition(oldPicture(size), newPicture(size), {effect, run.durationMs, run.fps, 1});
        const QImage last = transition.run();
        const std::string what = effectName(effect).toStdString() + " at " + std::to_string(size.width()) + "x" +
                                 std::to_string(size.height()) + ", " + std::to_string(run.durationMs) + " ms";
        EXPECT_TRUE(last == newPicture(size)) << what;
        EXPECT_LT(transition.presentedFrames(), 20000) << what;
      }
    }
  }
}

// Records the mask drawing of the hardware path.
class MaskCanvas : public slideshow::NullHardwareCanvas {
 public:
  void beginMask() override { ++masks; }
  void endMask() override { ++endedMasks; }
  void drawTexturedQuad(int, const QRectF&, const Corners&, const CornerColours& colours, bool blend) override {
    // Counts only quads drawn between the two mask calls, unblended and with the value 0xFFFFFFFF
    // at the first corner; other drawing is ignored.
    if (masks > endedMasks && !blend && colours[0] == 0xFFFFFFFF) ++shapeQuads;
  }
  void drawRenderTarget(int, const QRectF&, const Corners&) override { ++targetDraws; }
  int masks = 0;
  int endedMasks = 0;
  int shapeQuads = 0;
  int targetDraws = 0;
};

class NullPresenter : public FramePresenter {
 public:
  void presentFrame(const QImage&, const std::vector<EdgeRect>&) override {}
};

class RecordingPresenter : public FramePresenter {
 public:
  // Each call replaces the list, so a check sees the rectangles of the latest frame only.
  void presentFrame(const QImage&, const std::vector<EdgeRect>& changed) override { shown = changed; }
  std::vector<EdgeRect> shown;
};

TEST(RevealRuns, RevealedSpansPersistAndOnlyTheirBoundsAreShownAnew) {
  const QSize size(10, 6);
  RecordingPresenter presenter;
  TransitionSurface surface(newPicture(size), oldPicture(size), presenter);
  surface.BeginFrame();
  surface.PresentFrame();  // the first frame shows everything
  surface.BeginFrame();
  // A span is row, first column and end column, the end exclusive: {2, 3, 7} covers columns 3 to 6
  // of row 2. The bounds enclose the two spans inside the frame.
  surface.RevealNewSpans({{2, 3, 7}, {4, 1, 2}, {9, 0, 3}}, EdgeRect{1, 2, 7, 5});  // row 9 lies outside
  surface.PresentFrame();
  EXPECT_EQ(presenter.shown, (std::vector<EdgeRect>{{1, 2, 7, 5}}));
  // Nothing new is revealed from here on, so the checks below show that the earlier spans were
  // carried over into all three images.
  surface.BeginFrame();
  const QImage& kept = surface.accumulated();
  for (const QImage* image : std::initializer_list<const QImage*>{&surface.WorkFrame, &kept, &surface.Scratch}) {
    EXPECT_EQ(at(*image, 3, 2), at(surface.NewFrame, 3, 2));
    EXPECT_EQ(at(*image, 1, 4), at(surface.NewFrame, 1, 4));
  }
  // Column 7 and column 2 are the exclusive ends of the two spans, so these pixels must still be
  // old.
  EXPECT_EQ(at(surface.WorkFrame, 7, 2), at(surface.OldFrame, 7, 2));
  EXPECT_EQ(at(surface.accumulated(), 2, 4), at(surface.OldFrame, 2, 4));
}

// The hardware path draws each frame's shapes into the mask between the
// two mask calls and shows the scratch target; a shape is a quad or a fan.
TEST(RevealRuns, HardwarePathDrawsTheShapesIntoTheMask) {
  struct Case {
    EffectRunner run;
    int variant;
    int quadsPerFrame;  // at least
  };
  for (const Case c : {Case{RunShapes, 5, 4}, Case{RunEllipses, 2, 130}, Case{RunRandomReveal, 5, 30}}) {
    slideshow::TDXRecord record;
    auto canvas = std::make_unique<MaskCanvas>();
    // Taken before the move, because the record owns the canvas afterwards; the pointer stays
    // valid as long as the record keeps that canvas.
    MaskCanvas* recorded = canvas.get();
    record.canvas = std::move(canvas);
    record.Usable = true;
    NullPresenter presenter;
    const QSize size(64, 48);
    TransitionSurface surface(newPicture(size), oldPicture(size), presenter, &record);
    // Without the hardware path no mask calls would be counted, so the checks below would have
    // nothing to measure.
    ASSERT_TRUE(surface.hardwarePath());
    platform::ManualClock clock(0);
    TransitionFlags flags;
    platform::Random random(1);
    // Each sleep takes 8 ms longer than asked: 2 ms become 10. Time moves even for a sleep of 0,
    // and the run needs fewer frames.
    const TransitionEnvironment environment{clock, [&clock](int ms) { clock.advanceMs(ms + 8); }, flags, random, 500};
    c.run(surface, environment, c.variant);
    EXPECT_GT(recorded->masks, 5) << c.variant;
    EXPECT_EQ(recorded->masks, recorded->endedMasks);
    // The minimum applies to the total, not to each frame: 10 masks at 130 quads need at least
    // 1300.
    EXPECT_GE(recorded->shapeQuads, c.quadsPerFrame * recorded->masks) << c.variant;
    // Every presented frame must come from exactly one mask pass.
    EXPECT_EQ(surface.presentedFrames(), recorded->masks);
  }
}

}  // namespace
}  // namespace trans
