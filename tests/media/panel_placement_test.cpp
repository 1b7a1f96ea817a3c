#include "panel_placement.h"

#include <gtest/gtest.h>

namespace media {
namespace {

constexpr QSize kScreen(1024, 768);

TEST(PanelPlacementTest, FixedModesFollowTheirRules) {
  struct Case {
    QSize natural;
    int mode;
    QRect panel;
  };
  const Case cases[] = {
      {{550, 400}, 2, {237, 184, 551, 401}},  // natural size, centred, one pixel larger
      {{550, 400}, 4, {237, 184, 551, 401}},
      {{550, 400}, 1, {0, 0, 1024, 768}},
      {{550, 400}, 0, {0, 11, 1025, 746}},   // fit of 551 × 401, grown by one
      {{550, 400}, 6, {-15, 0, 1056, 769}},  // fill of 551 × 401, grown by one
      {{2000, 1000}, 2, {0, 128, 1025, 513}},  // too large: as mode 0
      {{1024, 768}, 2, {0, 0, 1025, 769}},
      {{0, 0}, 2, {512, 384, 1, 1}},  // a movie without a size
  };
  platform::Random random(1);
  for (const Case& c : cases) {
    EXPECT_EQ(PanelPlacement::place(c.natural, kScreen, c.mode, random), c.panel)
        << c.natural.width() << " x " << c.natural.height() << " mode " << c.mode;
  }
}

// A panel with no room to move goes to 0, never to a negative offset.
TEST(PanelPlacementTest, RandomPlacesStayOnTheScreen) {
  struct Case {
    QSize natural;
    int mode;
    QSize panel;
  };
  const Case cases[] = {
      {{100, 50}, 3, {101, 51}},
      {{100, 50}, 5, {101, 51}},
      {{1023, 767}, 3, {1024, 768}},  // as large as the screen
      {{1024, 768}, 3, {1025, 769}},  // one pixel larger
      {{1030, 770}, 3, {1024, 766}},  // larger than the screen: fitted
      {{2048, 512}, 5, {1024, 256}},
      {{100, 50}, 9, {101, 51}},  // codes outside 0–6 place at random too
  };
  for (const Case& c : cases) {
    for (uint32_t seed = 0; seed < 50; ++seed) {
      platform::Random random(seed);
      const QRect panel = PanelPlacement::place(c.natural, kScreen, c.mode, random);
      ASSERT_EQ(panel.size(), c.panel) << c.natural.width() << " mode " << c.mode;
      EXPECT_GE(panel.left(), 0);
      EXPECT_GE(panel.top(), 0);
      EXPECT_LE(panel.right(), std::max(kScreen.width(), panel.width()) - 1);
      EXPECT_LE(panel.bottom(), std::max(kScreen.height(), panel.height()) - 1);
    }
  }
  platform::Random random(3);
  EXPECT_EQ(PanelPlacement::randomOffset(0, random), 0);
  EXPECT_EQ(PanelPlacement::randomOffset(-5, random), 0);
}

}  // namespace
}  // namespace media
