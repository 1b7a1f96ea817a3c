#include "offline_transition.h"
#include "transition_surface.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace trans {
namespace {

QImage solid(QSize size, QRgb colour) { return support::solidPicture(size, colour); }

// A picture whose every pixel is distinct, so a misplaced copy shows.
QImage gradient(QSize size, int salt) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb((x * 7 + salt) & 255, (y * 5) & 255, salt));
  }
  return image;
}

class NullPresenter : public FramePresenter {
 public:
  void presentFrame(const QImage&, const std::vector<EdgeRect>&) override {}
};

TEST(CopyPart, ClipsAndStretches) {
  const QImage from = gradient(QSize(20, 10), 3);
  QImage to = solid(QSize(20, 10), qRgb(0, 0, 0));
  copyPart(from, EdgeRect{-5, 0, 5, 10}, to, EdgeRect{10, 0, 20, 10});  // left half falls outside the source
  EXPECT_EQ(to.pixel(14, 3), qRgb(0, 0, 0));
  EXPECT_EQ(to.pixel(15, 3), from.pixel(0, 3));
  EXPECT_EQ(to.pixel(19, 9), from.pixel(4, 9));

  QImage smear = solid(QSize(20, 10), qRgb(0, 0, 0));
  copyPart(from, EdgeRect{6, 0, 7, 10}, smear, EdgeRect{6, 0, 20, 10});  // one column over the rest
  for (int x = 6; x < 20; ++x) EXPECT_EQ(smear.pixel(x, 4), from.pixel(6, 4)) << x;
  EXPECT_EQ(smear.pixel(5, 4), qRgb(0, 0, 0));

  QImage untouched = solid(QSize(20, 10), qRgb(1, 2, 3));
  copyPart(from, EdgeRect{20, 0, 21, 10}, untouched, EdgeRect{0, 0, 20, 10});  // source beyond the picture
  EXPECT_EQ(untouched, solid(QSize(20, 10), qRgb(1, 2, 3)));
}

TEST(TransitionSurface, KeptAndPassingParts) {
  const QSize size(16, 8);
  NullPresenter presenter;
  TransitionSurface surface(solid(size, qRgb(0, 255, 0)), solid(size, qRgb(255, 0, 0)), presenter);
  surface.BeginFrame();
  surface.SrcRect = surface.DstRect = EdgeRect{0, 0, 4, 8};
  surface.DrawNewPart();
  surface.SrcRect = EdgeRect{0, 0, 4, 8};
  surface.DstRect = EdgeRect{8, 0, 12, 8};
  surface.Scratch.fill(qRgb(0, 0, 255));
  surface.DrawScratchPart();
  surface.PresentFrame();
  EXPECT_EQ(surface.WorkFrame.pixel(1, 1), qRgb(0, 255, 0));
  EXPECT_EQ(surface.WorkFrame.pixel(9, 1), qRgb(0, 0, 255));
  surface.BeginFrame();  // the scratch part is gone, the new part stays
  EXPECT_EQ(surface.WorkFrame.pixel(1, 1), qRgb(0, 255, 0));
  EXPECT_EQ(surface.WorkFrame.pixel(9, 1), qRgb(255, 0, 0));
  EXPECT_EQ(surface.Accumulated, surface.WorkFrame);
}

TEST(OfflineTransition, CutBoxOutAndRandomLinesEndOnTheNewFrame) {
  const QImage oldFrame = gradient(QSize(64, 48), 10);
  const QImage newFrame = gradient(QSize(64, 48), 200);
  for (int effect : {0, 69, 100}) {
    OfflineTransition run(oldFrame, newFrame, {effect, 1000, 50, 1});
    EXPECT_EQ(run.run(), newFrame) << effect;
    EXPECT_FALSE(run.flags().TransitionRunning);
  }
}

// The show ending during a transition: its first frame stays on the screen.
TEST(OfflineTransition, SkipFinalFrameLeavesTheScreenAlone) {
  const QImage oldFrame = gradient(QSize(32, 24), 10);
  QImage first;
  OfflineTransition run(oldFrame, gradient(QSize(32, 24), 99), {120, 1000, 50, 1});
  run.flags().SkipFinalFrame = true;
  const QImage last = run.run([&](int64_t, const QImage& screen, TransitionFlags& flags) {
    first = screen.copy();
    flags.TransitionAbort = true;
  });
  EXPECT_EQ(last, first);
  EXPECT_EQ(run.presentedFrames(), 1);
}

TEST(OfflineTransition, FrameAtBeforeTheFirstFrameIsTheOldFrame) {
  const QImage oldFrame = gradient(QSize(32, 24), 10);
  const QImage newFrame = gradient(QSize(32, 24), 99);
  OfflineTransition early(oldFrame, newFrame, {0, 1000, 50, 1});
  EXPECT_EQ(early.frameAt(-1), oldFrame);
  OfflineTransition late(oldFrame, newFrame, {0, 1000, 50, 1});
  EXPECT_EQ(late.frameAt(100000), newFrame);
}

}  // namespace
}  // namespace trans
