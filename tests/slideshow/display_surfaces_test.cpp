/*
 * Exercises the per-screen images, the hardware canvas setup and the choice of the frame to paint,
 * without a real device or window. Hardware setup is driven through a fake canvas whose
 * initialisation and number of targets are scripted, while the surface tests use the null canvas
 * so that only the images matter. Surfaces are built by creating the first screen, then adding
 * others, and are finally released with a log callback. The paint state is tested apart from them,
 * on two flat images whose colours show which one was returned.
 */
#include "display_surfaces.h"
#include "screen_paint_state.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace slideshow;

namespace {

// A canvas that initialises and hands out a fixed number of render targets.
class FakeCanvas : public NullHardwareCanvas {
 public:
  FakeCanvas(bool initialises, int targets, bool throws = false)
      : initialises_(initialises), targets_(targets), throws_(throws) {}
  bool initialize(quintptr, QSize, int) override {
    // The throw comes before the return value is looked at, so a throwing canvas never reports
    // success, whatever initialises_ holds.
    if (throws_) throw std::runtime_error("device lost");
    return initialises_;
  }
  int addRenderTarget(QSize size) override {
    // The size is noted even when the target is then refused, so it is that of the latest request,
    // not of the latest success.
    lastTargetSize = size;
    // With two targets the calls return 0, 1, -1, -1: valid indexes count up from zero and -1
    // means failure.
    return next_ < targets_ ? next_++ : -1;
  }
  QSize lastTargetSize;

 private:
  bool initialises_;
  int targets_;
  bool throws_;
  int next_ = 0;
};

}  // namespace

TEST(HardwareRecord, RenderTargetsArePowersOfTwo) {
  // Exact powers stay as they are and anything above goes to the next one, so 1025 gives 2048.
  // Zero gives 1, never an empty extent.
  const struct {
    int size, extent;
  } cases[] = {{1, 1}, {1024, 1024}, {1025, 2048}, {1280, 2048}, {720, 1024}, {0, 1}};
  for (const auto& c : cases) EXPECT_EQ(renderTargetExtent(c.size), c.extent) << c.size;
}

TEST(HardwareRecord, UsableOnlyWithADeviceAndThreeTargets) {
  const struct {
    const char* what;
    bool initialises;
    int targets;
    bool throws;
    bool usable;
  } cases[] = {
      {"device and targets", true, 3, false, true},
      {"a target missing", true, 2, false, false},
      {"device fails", false, 3, false, false},
      {"device throws", true, 3, true, false},
  };
  for (const auto& c : cases) {
    TDXRecord record;
    auto canvas = std::make_unique<FakeCanvas>(c.initialises, c.targets, c.throws);
    // Taken before the move, because canvas is empty afterwards. The pointer is read only in the
    // usable case, where the record is relied on to keep the canvas alive.
    FakeCanvas* fake = canvas.get();
    setUpHardwareRecord(record, std::move(canvas), 0, QSize(1280, 1024), 1);
    EXPECT_EQ(record.Usable, c.usable) << c.what;
    // Initialized means that setup was attempted, not that it worked. It holds even for the
    // throwing canvas, so the exception must not leave setUpHardwareRecord.
    EXPECT_TRUE(record.Initialized) << c.what;
    if (c.usable) {
      // Each side is rounded up by itself: 1280 becomes 2048 while 1024 is already a power of two.
      EXPECT_EQ(fake->lastTargetSize, QSize(2048, 1024));
    }
  }
  TDXRecord software;
  setUpHardwareRecord(software, std::make_unique<NullHardwareCanvas>(), 0, QSize(800, 600), 0);
  EXPECT_FALSE(software.Usable);
}

TEST(DisplaySurfaces, FirstScreenShowsTheDesktopOpaque) {
  QImage desktop(4, 3, QImage::Format_ARGB32);
  // Alpha is zero on purpose: the colours must survive while the alpha is forced to 255.
  desktop.fill(qRgba(10, 20, 30, 0));
  DisplaySurfaces surfaces;
  surfaces.createFirstScreen(QRect(0, 0, 4, 3), desktop, std::make_unique<NullHardwareCanvas>(), 0);
  EXPECT_EQ(surfaces.screen(0).BufferMain.pixel(2, 1), qRgba(10, 20, 30, 255));
  EXPECT_EQ(surfaces.screen(0).lastFrame.pixel(0, 0), 0u);

  DisplaySurfaces noDesktop;
  noDesktop.createFirstScreen(QRect(0, 0, 4, 3), QImage(), std::make_unique<NullHardwareCanvas>(), 0);
  EXPECT_EQ(noDesktop.screen(0).BufferMain.pixel(0, 0), qRgb(0, 0, 0));
}

// A desktop copy of the screen's size is its first frame as it is; one that
// does not fit is copied into a black frame.
TEST(DisplaySurfaces, AFittingDesktopCopyIsSharedNotCopied) {
  QImage desktop(4, 3, QImage::Format_RGB32);
  desktop.fill(qRgb(10, 20, 30));
  DisplaySurfaces surfaces;
  surfaces.createFirstScreen(QRect(0, 0, 4, 3), desktop, std::make_unique<NullHardwareCanvas>(), 0);
  // Equal data pointers prove that the pixels are shared. constBits does not detach, so the check
  // itself makes no copy.
  EXPECT_EQ(surfaces.screen(0).BufferMain.constBits(), desktop.constBits());

  DisplaySurfaces larger;
  larger.createFirstScreen(QRect(0, 0, 6, 4), desktop, std::make_unique<NullHardwareCanvas>(), 0);
  const QImage& frame = larger.screen(0).BufferMain;
  EXPECT_NE(frame.constBits(), desktop.constBits());
  // The 4 x 3 copy sits at the top left of the 6 x 4 frame. Its last pixel is (3, 2), and the next
  // column and the next row are black.
  EXPECT_EQ(frame.pixel(3, 2), qRgb(10, 20, 30));
  EXPECT_EQ(frame.pixel(4, 2), qRgb(0, 0, 0));
  EXPECT_EQ(frame.pixel(3, 3), qRgb(0, 0, 0));
}

TEST(DisplaySurfaces, ItemsGoToTheScreensInTurn) {
  DisplaySurfaces surfaces;
  surfaces.createFirstScreen(QRect(0, 0, 10, 10), QImage(), std::make_unique<NullHardwareCanvas>(), 0);
  surfaces.addScreen(QRect(10, 0, 20, 10), std::make_unique<NullHardwareCanvas>(), 0);
  EXPECT_EQ(surfaces.screen(1).BufferMain.size(), QSize(20, 10));
  EXPECT_EQ(surfaces.takeNextScreen(), 0);
  EXPECT_EQ(surfaces.takeNextScreen(), 1);
  EXPECT_EQ(surfaces.takeNextScreen(), 0);
  // Ten more screens are offered to the two present, and the count must stop at the limit instead
  // of growing to twelve.
  for (int i = 0; i < 10; ++i) surfaces.addScreen(QRect(0, 0, 1, 1), std::make_unique<NullHardwareCanvas>(), 0);
  EXPECT_EQ(surfaces.screenCount(), DisplaySurfaces::kMaxScreens);
}

TEST(DisplaySurfaces, ReleaseLogsEachGroup) {
  DisplaySurfaces surfaces;
  surfaces.createFirstScreen(QRect(0, 0, 2, 2), QImage(), std::make_unique<NullHardwareCanvas>(), 0);
  surfaces.MemImage = QImage(1, 1, QImage::Format_ARGB32);
  QStringList log;
  surfaces.release([&log](const QString& line) { log << line; });
  // The list comparison fixes the order of the groups as well as their names.
  EXPECT_EQ(log, (QStringList{"Freeing buffers", "Freeing backg", "Freeing gifbackg", "Freeing bgimg",
                              "Freeing logo", "Freeing MemImage"}));
  EXPECT_TRUE(surfaces.screen(0).BufferMain.isNull());
}

TEST(ScreenPaintState, OneShotPaintsTheLastFrameOnceWithOverlays) {
  QImage buffer(2, 2, QImage::Format_RGB32);
  buffer.fill(Qt::red);
  QImage last(2, 2, QImage::Format_RGB32);
  last.fill(Qt::blue);
  int overlayCalls = 0;
  const auto overlays = [&overlayCalls](QImage& frame) {
    ++overlayCalls;
    frame.setPixel(0, 0, qRgb(0, 255, 0));
  };
  ScreenPaintState state;
  // In the initial state the buffer is returned without calling the overlays, which is why the
  // count at the end is 1.
  EXPECT_EQ(state.frameToPaint(buffer, last, overlays).pixel(1, 1), qRgb(255, 0, 0));
  state.useOneShot();
  const QImage once = state.frameToPaint(buffer, last, overlays);
  EXPECT_EQ(once.pixel(1, 1), qRgb(0, 0, 255));
  EXPECT_EQ(once.pixel(0, 0), qRgb(0, 255, 0));
  EXPECT_EQ(last.pixel(0, 0), qRgb(0, 0, 255));  // the last frame itself stays clean
  // The one shot is used up by the call before, so a null image says there is nothing to paint
  // until useBuffer switches back.
  EXPECT_TRUE(state.frameToPaint(buffer, last, overlays).isNull());
  EXPECT_EQ(overlayCalls, 1);
  state.useBuffer();
  EXPECT_FALSE(state.frameToPaint(buffer, last, overlays).isNull());
}
