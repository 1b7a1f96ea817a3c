/*
 * Checks how the way of presenting frames is chosen and which rectangles are handed over.
 * `chooseFramePresenter` weighs a setting, the platform name and the result of trying to make the
 * shared memory presenter, and gives its reason in a trace line. `presentRectsOf` splits a region
 * into rectangles clipped to the frame.
 */
#include "frame_presenter_choice.h"
#include "present_rects.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

struct ChoiceCase {
  const char* variable;
  const char* platform;
  const char* sharedMemoryFailure;  // what making the presenter says; "" is success
  // False where the setting or the platform has already decided for Qt; the callback must then not
  // be called at all.
  bool triesSharedMemory;
  const char* traceLine;
};

class FramePresenterChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FramePresenterChoiceTest, ChoosesAndTracesThePath) {
  const ChoiceCase& c = GetParam();
  bool tried = false;
  const FramePresenterChoice choice =
      chooseFramePresenter(QString::fromUtf8(c.variable), QString::fromUtf8(c.platform), [&] {
        tried = true;
        // A non-empty answer means failure, and its text turns up as the reason in the trace line.
        return QString::fromUtf8(c.sharedMemoryFailure);
      });
  EXPECT_EQ(tried, c.triesSharedMemory);
  EXPECT_EQ(choice.traceLine().toStdString(), c.traceLine);
  EXPECT_EQ(choice.sharedMemory, std::string(c.traceLine) == "Frame presenter: shared memory");
}

// " QT " counts as "qt", so case and outer spaces do not matter. With "qt" on wayland the line
// names the setting, not the platform, so the setting is looked at first. An empty platform name
// is traced as "none".
INSTANTIATE_TEST_SUITE_P(
    Cases, FramePresenterChoiceTest,
    ::testing::Values(
        ChoiceCase{"", "xcb", "", true, "Frame presenter: shared memory"},
        // Any other value leaves the choice to the system.
        ChoiceCase{"shm", "xcb", "", true, "Frame presenter: shared memory"},
        ChoiceCase{"qt", "xcb", "", false, "Frame presenter: Qt backing store (SAVER_PRESENT=qt)"},
        ChoiceCase{" QT ", "xcb", "", false, "Frame presenter: Qt backing store (SAVER_PRESENT=qt)"},
        ChoiceCase{"qt", "wayland", "", false, "Frame presenter: Qt backing store (SAVER_PRESENT=qt)"},
        ChoiceCase{"", "wayland", "", false, "Frame presenter: Qt backing store (not an X11 display: wayland)"},
        ChoiceCase{"", "windows", "", false, "Frame presenter: Qt backing store (not an X11 display: windows)"},
        ChoiceCase{"", "", "", false, "Frame presenter: Qt backing store (not an X11 display: none)"},
        ChoiceCase{"", "xcb", "the X server has no MIT-SHM", true,
                   "Frame presenter: Qt backing store (the X server has no MIT-SHM)"},
        ChoiceCase{"", "xcb", "no shared memory segment could be made", true,
                   "Frame presenter: Qt backing store (no shared memory segment could be made)"}));

TEST(FramePresenterChoice, WithoutAWayToMakeTheSharedMemoryFallsBack) {
  // The last argument is an empty function; it must lead to the fallback with a reason and not be
  // called.
  const FramePresenterChoice choice = chooseFramePresenter({}, QStringLiteral("xcb"), {});
  EXPECT_FALSE(choice.sharedMemory);
  EXPECT_FALSE(choice.reason.isEmpty());
}

// Plain tuples can be compared as whole vectors, order included.
std::vector<std::tuple<int, int, int, int>> tuplesOf(const std::vector<platform::PresentRect>& rects) {
  std::vector<std::tuple<int, int, int, int>> out;
  for (const auto& r : rects) out.emplace_back(r.x, r.y, r.width, r.height);
  return out;
}

TEST(PresentRects, HandsOverEachRectangleOfTheRegion) {
  QRegion region(QRect(0, 0, 10, 5));
  region += QRect(20, 30, 4, 4);
  EXPECT_EQ(tuplesOf(presentRectsOf(region, QSize(100, 100))),
            (std::vector<std::tuple<int, int, int, int>>{{0, 0, 10, 5}, {20, 30, 4, 4}}));
}

// The first rectangle covers -5 to 4 both ways, which leaves 5 by 5 at the origin. The second
// would reach from 95 to 105 and is cut at 100, so its width drops from 10 to 5. The third leaves
// no empty rectangle behind.
TEST(PresentRects, ClipsToTheFrameAndDropsWhatLiesOutside) {
  QRegion region(QRect(-5, -5, 10, 10));    // over the top-left corner
  region += QRect(95, 50, 10, 10);         // over the right edge
  region += QRect(200, 200, 10, 10);       // wholly outside
  EXPECT_EQ(tuplesOf(presentRectsOf(region, QSize(100, 100))),
            (std::vector<std::tuple<int, int, int, int>>{{0, 0, 5, 5}, {95, 50, 5, 10}}));
}

TEST(PresentRects, AnEmptyRegionOrFrameHandsOverNothing) {
  EXPECT_TRUE(presentRectsOf(QRegion(), QSize(100, 100)).empty());
  EXPECT_TRUE(presentRectsOf(QRegion(QRect(0, 0, 10, 10)), QSize(0, 0)).empty());
}

}  // namespace
}  // namespace shell
