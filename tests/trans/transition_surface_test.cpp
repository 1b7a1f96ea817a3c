/*
 * Checks the drawing layer from single copies up to whole transitions. copyPart is tested on plain
 * images; then TransitionSurface goes through its cycle of BeginFrame, rectangles set before each
 * part draw, and PresentFrame, once on images and once on a canvas that logs its draws. Kept parts
 * carry over into the next BeginFrame, passing ones do not. The last tests run OfflineTransition
 * from end to end and compare the screen it leaves.
 */
#include "offline_transition.h"
#include "transition_surface.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <memory>
#include <ostream>
#include <vector>

namespace trans {
namespace {

QImage solid(QSize size, QRgb colour) { return support::solidPicture(size, colour); }

// A picture whose every pixel is distinct, so a misplaced copy shows.
QImage gradient(QSize size, int salt) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    // 7 and 5 share no factor with 256, so red and green do not repeat within 256 columns or rows,
    // enough for the sizes used here. The salt fills blue, so pictures with different salts differ
    // at every pixel.
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb((x * 7 + salt) & 255, (y * 5) & 255, salt));
  }
  return image;
}

// Drops the frames, for tests that look at the surface or the canvas instead of a screen.
class NullPresenter : public FramePresenter {
 public:
  void presentFrame(const QImage&, const std::vector<EdgeRect>&) override {}
};

TEST(CopyPart, ClipsAndStretches) {
  const QImage from = gradient(QSize(20, 10), 3);
  QImage to = solid(QSize(20, 10), qRgb(0, 0, 0));
  // Both rectangles are 10 wide, so source column x lands on x + 15. Columns -5 to -1 do not exist
  // and leave 10 to 14 black; column 0 lands on 15 and column 4 on 19.
  copyPart(from, EdgeRect{-5, 0, 5, 10}, to, EdgeRect{10, 0, 20, 10});  // left half falls outside the source
  EXPECT_EQ(to.pixel(14, 3), qRgb(0, 0, 0));
  EXPECT_EQ(to.pixel(15, 3), from.pixel(0, 3));
  EXPECT_EQ(to.pixel(19, 9), from.pixel(4, 9));

  QImage smear = solid(QSize(20, 10), qRgb(0, 0, 0));
  copyPart(from, EdgeRect{6, 0, 7, 10}, smear, EdgeRect{6, 0, 20, 10});  // one column over the rest
  for (int x = 6; x < 20; ++x) EXPECT_EQ(smear.pixel(x, 4), from.pixel(6, 4)) << x;
  EXPECT_EQ(smear.pixel(5, 4), qRgb(0, 0, 0));

  QImage untouched = solid(QSize(20, 10), qRgb(1, 2, 3));
  // Right edges are exclusive: a 20-pixel picture ends at column 19, so a source starting at 20 is
  // empty after clipping and nothing is drawn.
  copyPart(from, EdgeRect{20, 0, 21, 10}, untouched, EdgeRect{0, 0, 20, 10});  // source beyond the picture
  EXPECT_EQ(untouched, solid(QSize(20, 10), qRgb(1, 2, 3)));
}

TEST(TransitionSurface, KeptAndPassingParts) {
  const QSize size(16, 8);
  NullPresenter presenter;
  // The new frame comes first here, while OfflineTransition takes the old frame first. Swapping
  // them still compiles.
  TransitionSurface surface(solid(size, qRgb(0, 255, 0)), solid(size, qRgb(255, 0, 0)), presenter);
  surface.BeginFrame();
  surface.SrcRect = surface.DstRect = EdgeRect{0, 0, 4, 8};
  surface.DrawNewPart();
  surface.SrcRect = EdgeRect{0, 0, 4, 8};
  surface.DstRect = EdgeRect{8, 0, 12, 8};
  surface.scratch().fill(qRgb(0, 0, 255));
  // Without an argument the scratch part is passing: it shows in this frame only. Passing true, as
  // the hardware test does, keeps it.
  surface.DrawScratchPart();
  surface.PresentFrame();
  EXPECT_EQ(surface.WorkFrame.pixel(1, 1), qRgb(0, 255, 0));
  EXPECT_EQ(surface.WorkFrame.pixel(9, 1), qRgb(0, 0, 255));
  surface.BeginFrame();  // the scratch part is gone, the new part stays
  EXPECT_EQ(surface.WorkFrame.pixel(1, 1), qRgb(0, 255, 0));
  EXPECT_EQ(surface.WorkFrame.pixel(9, 1), qRgb(255, 0, 0));
  EXPECT_EQ(surface.accumulated(), surface.WorkFrame);
}

// A hardware canvas that records every draw: what it read (texture or
// render target), from which source rectangle, onto which quad, and into
// which render target it landed (-1: the back buffer).
class DrawRecordingCanvas : public slideshow::NullHardwareCanvas {
 public:
  struct Draw {
    QString what;
    QRectF source;
    QRectF destination;
    int into;
  };

  bool renderToTarget(int target, const std::function<void()>& draw) override {
    // `draw` runs inside this call, so each draw it makes is logged with this target; afterwards
    // draws count for the back buffer again.
    into_ = target;
    draw();
    into_ = -1;
    return true;
  }
  void addOrReplaceTexture(const QString&, const QImage&) override {}
  // Only the new frame's texture is reported as present, at index 0, so its draws are logged as
  // "texture 0".
  int indexOfTexture(const QString& name) const override { return name == "trans_imagenew" ? 0 : -1; }
  void drawTexturedQuad(int texture, const QRectF& source, const Corners& corners, const CornerColours&,
                        bool) override {
    // Corners 0 and 2 are taken as top left and bottom right, which describes the quad fully as
    // long as it is upright. Colours and the flag are not logged.
    draws.push_back({QStringLiteral("texture %1").arg(texture), source, QRectF(corners[0], corners[2]), into_});
  }
  void drawRenderTarget(int target, const QRectF& source, const Corners& corners) override {
    draws.push_back({QStringLiteral("target %1").arg(target), source, QRectF(corners[0], corners[2]), into_});
  }

  std::vector<Draw> draws;

 private:
  int into_ = -1;
};

// Lets googletest print a readable draw when a comparison fails.
std::ostream& operator<<(std::ostream& out, const DrawRecordingCanvas::Draw& d) {
  return out << d.what.toStdString() << " (" << d.source.x() << "," << d.source.y() << " " << d.source.width() << "x"
             << d.source.height() << ") -> (" << d.destination.x() << "," << d.destination.y() << " "
             << d.destination.width() << "x" << d.destination.height() << ") into " << d.into;
}

bool operator==(const DrawRecordingCanvas::Draw& a, const DrawRecordingCanvas::Draw& b) {
  return a.what == b.what && a.source == b.source && a.destination == b.destination && a.into == b.into;
}

// Every part draw of the hardware path reads its source rectangle, not the
// whole texture: a piece that slides shows its own part of the picture.
TEST(TransitionSurface, HardwarePartsDrawTheirSourceRectangles) {
  const QSize size(16, 8);
  auto owned = std::make_unique<DrawRecordingCanvas>();
  // Taken before the record receives ownership; the reference stays good because the canvas itself
  // does not move and the record outlives the surface.
  DrawRecordingCanvas& canvas = *owned;
  slideshow::TDXRecord record;
  record.canvas = std::move(owned);
  record.Usable = true;
  // Three different numbers, so the log tells the targets apart: 1 holds the accumulated picture,
  // 2 the old screen, 3 the scratch picture.
  record.Target1 = 1;
  record.Target2 = 2;
  record.Target3 = 3;
  NullPresenter presenter;
  TransitionSurface surface(solid(size, qRgb(0, 255, 0)), solid(size, qRgb(255, 0, 0)), presenter, &record);
  ASSERT_TRUE(surface.hardwarePath());
  const QRectF screen(0, 0, 16, 8);
  using Draw = DrawRecordingCanvas::Draw;
  EXPECT_EQ(canvas.draws, (std::vector<Draw>{{"target 1", screen, screen, 2}})) << "Target2 keeps the old screen";
  // Drops the copy made by the constructor, so the list below starts at BeginFrame.
  canvas.draws.clear();

  surface.BeginFrame();
  surface.SrcRect = EdgeRect{2, 0, 6, 8};
  surface.DstRect = EdgeRect{10, 0, 14, 8};
  surface.DrawNewPart();
  surface.SrcRect = EdgeRect{0, 1, 3, 4};
  surface.DstRect = EdgeRect{0, 0, 6, 6};  // stretched
  surface.DrawOldPart();
  surface.SrcRect = EdgeRect{4, 4, 8, 8};
  surface.DstRect = EdgeRect{4, 0, 8, 4};
  // Kept, so it appears again in the replay; the old part above is passing and does not.
  surface.DrawScratchPart(true);
  // The sliding pieces draw fractional rectangles and keep their rounded ones.
  surface.UseFloatRects = true;
  // Both are 4 wide. Rounding gives source 0 to 4 and destination 1 to 5: the back buffer gets the
  // fractional pair, the replay into Target1 the whole-pixel one.
  surface.SrcRectF = EdgeRectF{0.5f, 0, 4.5f, 8};
  surface.DstRectF = EdgeRectF{1.25f, 0, 5.25f, 8};
  surface.SrcRect = surface.SrcRectF.rounded();
  surface.DstRect = surface.DstRectF.rounded();
  surface.DrawNewPart();
  surface.PresentFrame();

  const std::vector<Draw> expected = {
      {"target 1", screen, screen, -1},
      {"texture 0", QRectF(2, 0, 4, 8), QRectF(10, 0, 4, 8), -1},
      {"target 2", QRectF(0, 1, 3, 3), QRectF(0, 0, 6, 6), -1},
      {"target 3", QRectF(4, 4, 4, 4), QRectF(4, 0, 4, 4), -1},
      {"texture 0", QRectF(0.5, 0, 4, 8), QRectF(1.25, 0, 4, 8), -1},
      // The kept parts are replayed into Target1 after the frame is shown.
      {"texture 0", QRectF(2, 0, 4, 8), QRectF(10, 0, 4, 8), 1},
      {"target 3", QRectF(4, 4, 4, 4), QRectF(4, 0, 4, 4), 1},
      {"texture 0", QRectF(0, 0, 4, 8), QRectF(1, 0, 4, 8), 1},
  };
  // Stops here on a wrong count, since the loop indexes both lists by the expected size.
  ASSERT_EQ(canvas.draws.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(canvas.draws[i], expected[i]) << i;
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
  // Set before the run; the abort follows from inside the callback for the first frame, so exactly
  // one frame is presented and nothing replaces it.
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
  // The first frame is at 0 ms, so -1 still shows the old picture; 100000 ms lies far beyond the
  // 1000 ms duration and gives the new one.
  EXPECT_EQ(early.frameAt(-1), oldFrame);
  OfflineTransition late(oldFrame, newFrame, {0, 1000, 50, 1});
  EXPECT_EQ(late.frameAt(100000), newFrame);
}

}  // namespace
}  // namespace trans
