/*
 * Checks the overlay containers and helpers on small hand-made inputs. Probe overlays placed
 * straight into OverlayLists record the screen kind and elapsed time of each draw, which shows how
 * passes, dropping and notices treat null and live entries. Colour reading runs against the
 * in-memory provider, and merging against two-pixel images. The last test takes a whole
 * OverlayComponent from start-up through drawing to closing with no artwork.
 */
#include "fake_provider.h"
#include "merge_black_white.h"
#include "named_resources.h"
#include "overlay_component.h"
#include "overlay_lists.h"

#include <gtest/gtest.h>

using overlays::OverlayLists;

namespace {

// Writes what each draw was handed.
class ProbeOverlay : public overlays::TOverlayAnimation {
 public:
  // The vector is borrowed, not owned, so it has to outlive the overlay; the tests declare it
  // before the lists. Passing false for initialized makes an entry that dropUninitialized() must
  // remove.
  explicit ProbeOverlay(std::vector<std::pair<int, int>>* draws, bool initialized = true)
      : TOverlayAnimation(nullptr), draws_(draws) {
    initialized_ = initialized;
  }
  void Draw(QImage& target, bool live, int screenKind, int elapsedMs) override {
    TOverlayAnimation::Draw(target, live, screenKind, elapsedMs);
    draws_->push_back({screenKind, elapsedMs});
  }
  // Counts just the notices that carry false, the value the test sends.
  void Notify(bool flag) override { notices += flag ? 0 : 1; }
  int64_t msUntilChange(const QDateTime&) const override { return -1; }
  int notices = 0;

 private:
  std::vector<std::pair<int, int>>* draws_;
};

// Reads a colour through the base's helper.
class ColourReader : public overlays::TOverlayAnimation {
 public:
  using TOverlayAnimation::TOverlayAnimation;
  using TOverlayAnimation::ReadColor;
  int64_t msUntilChange(const QDateTime&) const override { return -1; }
};

}  // namespace

// Each pass hands over the time since the previous one: 5040 - 5000 gives 40. Going back to 4000
// gives 0 instead of -1040, and the first pass on list 3 gives 0 too. The null entry in list 0 is
// skipped without shifting anything.
TEST(OverlayLists, ElapsedIsZeroTheFirstTimeAndWhenTheClockGoesBack) {
  std::vector<std::pair<int, int>> draws;
  OverlayLists lists;
  lists.list(0).push_back(std::make_unique<ProbeOverlay>(&draws));
  lists.list(0).push_back(nullptr);
  lists.list(3).push_back(std::make_unique<ProbeOverlay>(&draws));
  QImage frame(10, 10, QImage::Format_RGB32);
  lists.pass(frame, 0, false, 5000);
  lists.pass(frame, 0, false, 5040);
  lists.pass(frame, 0, false, 4000);
  lists.pass(frame, 3, true, 4000);
  EXPECT_EQ(draws, (std::vector<std::pair<int, int>>{{1, 0}, {1, 40}, {1, 0}, {3, 0}}));
}

TEST(OverlayLists, UninitialisedEntriesAreDroppedAndNoticesReachTheRest) {
  std::vector<std::pair<int, int>> draws;
  OverlayLists lists;
  lists.list(0).push_back(std::make_unique<ProbeOverlay>(&draws, false));
  lists.list(0).push_back(std::make_unique<ProbeOverlay>(&draws));
  lists.dropUninitialized();
  ASSERT_EQ(lists.list(0).size(), 2u);
  // Dropping empties the slot but keeps it, so the overlay after it stays at index 1. One live
  // entry is enough for hasOverlays() to be true.
  EXPECT_EQ(lists.list(0)[0], nullptr);
  EXPECT_TRUE(lists.hasOverlays(0));
  EXPECT_FALSE(lists.hasOverlays(1));
  lists.NotifyOverlays(false);
  // Read before freeAll(), which destroys the overlay this pointer leads to.
  EXPECT_EQ(static_cast<ProbeOverlay*>(lists.list(0)[1].get())->notices, 1);
  lists.freeAll({});
  EXPECT_FALSE(lists.hasOverlays(0));
}

TEST(OverlayAnimation, ReadColorTurnsTheStoredOrderIntoPixelOrder) {
  FakeProvider provider;
  provider.setInteger("red", 0x000000FF);
  // The stored value has red in its lowest byte. Of 0x7F123456 the top byte 7F is discarded and 12
  // and 56 change places, giving 0x00563412.
  provider.setInteger("mixed", 0x7F123456);
  provider.data.insert("short", "ab");
  ColourReader reader(&provider);
  EXPECT_EQ(reader.ReadColor("red"), 0x00FF0000u);
  EXPECT_EQ(reader.ReadColor("mixed"), 0x00563412u);
  EXPECT_EQ(reader.ReadColor("short"), 0u);
  EXPECT_EQ(reader.ReadColor("absent"), 0u);
  // An overlay without a provider reads colour 0, the same result as for a missing or wrongly
  // sized value.
  ColourReader orphan(nullptr);
  EXPECT_EQ(orphan.ReadColor("red"), 0u);
}

// The inputs are the same picture drawn over black and over white. Pixel 0 shows the background
// unchanged in both, so it is fully clear; pixel 1 is equal in both, so nothing shines through and
// it keeps its colour with alpha 255.
TEST(MergeBlackWhite, BlackOverWhiteIsClearAndEqualPixelsAreOpaque) {
  QImage black(2, 1, QImage::Format_ARGB32);
  QImage white(2, 1, QImage::Format_ARGB32);
  black.setPixel(0, 0, 0xFF000000);
  white.setPixel(0, 0, 0xFFFFFFFF);
  black.setPixel(1, 0, 0xFF336699);
  white.setPixel(1, 0, 0xFF336699);
  QImage merged(2, 1, QImage::Format_ARGB32);
  slideshow::MergeBlackWhite(merged, black, white);
  EXPECT_EQ(merged.pixel(0, 0), 0x00000000u);
  EXPECT_EQ(merged.pixel(1, 0), 0xFF336699u);
}

TEST(OverlayComponent, APackageWithoutArtworkDrawsNothingAndLogsNothing) {
  package::NamedResources resources;
  package::UserSettings settings;
  platform::Random random(1);
  QStringList lines;
  overlays::OverlayComponent component(resources, settings, {}, random,
                                       [&lines](const QString& line) { lines << line; });
  component.startUp(show::StartUpMoment::CreateOverlays);
  // Both slots exist even without artwork; drawsOn() is what tells that nothing will be painted.
  ASSERT_EQ(component.lists().list(0).size(), 2u);
  EXPECT_FALSE(component.drawsOn(0));
  QImage frame(20, 20, QImage::Format_RGB32);
  frame.fill(0xFF112233);
  component.drawPass(frame, show::DrawPass{0, show::ScreenKind::Current, false, 10});
  EXPECT_EQ(frame.pixel(5, 5), 0xFF112233u);
  EXPECT_FALSE(component.nextChangeMs(0, 10).has_value());
  component.transitionFinished(0);
  // Overlays are built around a provider pointer, so they are freed before the provider.
  component.closeStep(show::CloseMoment::FreeOverlays);
  component.closeStep(show::CloseMoment::FreeDataProvider);
  EXPECT_TRUE(lines.isEmpty());
}
