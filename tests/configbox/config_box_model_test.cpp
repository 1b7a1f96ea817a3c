/*
 * Tests the configuration box's model without any widgets. Each test passes user settings, and
 * often facts about the package, to prepare, then looks at two results: controls(), the state the
 * widgets would show, and settings(), the values that would be written back. Some tests call the
 * click and choose methods in between, as the user would. Comparing both results matters because
 * the model corrects what it reads, so the written value can differ from the stored one.
 */
#include "config_box_model.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using configbox::ConfigBoxModel;
using configbox::ConfigBoxPackageFacts;
using configbox::ExitBox;
using configbox::Feature;
using configbox::Tab;
using package::StretchSize;
using package::UserSettings;

// A valid starting point from which tests change a field or two. Seconds and EffectSpeed lie
// inside the limits of 1 to 1000 and 1 to 10, so prepare leaves them alone, and all four exits are
// on. Fields not named here keep the initial values of UserSettings.
UserSettings packageDefaults() {
  UserSettings s;
  s.Seconds = 5;
  s.EffectSpeed = 4;
  s.Loop = true;
  s.ExitMouseMove = s.ExitMouseButton = s.ExitKeyboard = s.ExitESC = true;
  return s;
}

ConfigBoxModel prepared(const UserSettings& settings, const ConfigBoxPackageFacts& facts = {}) {
  ConfigBoxModel model;
  model.prepare(settings, facts);
  return model;
}

// One stored Stretch code and the controls it turns into. Only Unchanged and OnlyIfTooBig have a
// position, so each of them takes two codes, centred and then random: 2 and 3, 4 and 5. The other
// sizes take one code each and disable the position buttons.
struct StretchCase {
  int stored;
  StretchSize size;
  bool randomPosition;
  bool positionEnabled;
  // The code settings() returns after prepare. It equals the stored one for 0 to 6 and is 0 for
  // the others, such as 7 and -1.
  int written;
};

class StretchFillTest : public ::testing::TestWithParam<StretchCase> {};

TEST_P(StretchFillTest, SizeAndPositionButtonsFollowTheStoredCode) {
  const StretchCase& c = GetParam();
  UserSettings settings = packageDefaults();
  settings.Stretch = c.stored;
  const ConfigBoxModel model = prepared(settings);
  EXPECT_EQ(model.controls().size, c.size);
  EXPECT_EQ(model.controls().randomPosition, c.randomPosition);
  EXPECT_EQ(model.controls().positionEnabled, c.positionEnabled);
  EXPECT_EQ(model.settings().Stretch, c.written);
}

// Codes outside 0..6 leave the designed choice (fit, centred), which the box
// then writes back as 0.
INSTANTIATE_TEST_SUITE_P(Codes, StretchFillTest,
                         ::testing::Values(StretchCase{0, StretchSize::Fit, false, false, 0},
                                           StretchCase{1, StretchSize::Stretch, false, false, 1},
                                           StretchCase{2, StretchSize::Unchanged, false, true, 2},
                                           StretchCase{3, StretchSize::Unchanged, true, true, 3},
                                           StretchCase{4, StretchSize::OnlyIfTooBig, false, true, 4},
                                           StretchCase{5, StretchSize::OnlyIfTooBig, true, true, 5},
                                           StretchCase{6, StretchSize::Fill, false, false, 6},
                                           StretchCase{7, StretchSize::Fit, false, false, 0},
                                           StretchCase{-1, StretchSize::Fit, false, false, 0}));

// Compares the whole struct, so a field lost on its way through the controls fails here. The
// values need no correction: the numbers are within their limits and the effect codes are already
// in ascending order. The facts count too, since a package without music would force
// UseCustomPlaylist on; with three tracks and own playlists allowed the stored choice stands.
TEST(ConfigBoxModelTest, EveryValidValueComesBackAsWritten) {
  UserSettings s;
  s.Seconds = 42;
  s.Stretch = 5;
  s.DisplayOrder = 2;
  s.DesktopStart = true;
  s.Loop = false;
  s.Mute = true;
  s.ShuffleMelody = true;
  s.Effect = QByteArray("\x01\x03\x78", 3);
  s.EffectSpeed = 9;
  s.PlayOneRandom = true;
  s.ExitMouseMove = false;
  s.ExitMouseButton = true;
  s.ExitKeyboard = false;
  s.ExitESC = true;
  s.UseCustomPlaylist = true;
  s.DisableTwoMonitors = true;
  s.HideClock = true;
  s.HideCalendar = false;
  s.DisableRSS = true;
  s.DisableAutoupdate = true;
  ConfigBoxPackageFacts facts;
  facts.musicCount = 3;
  facts.customPlaylistAllowed = true;
  EXPECT_EQ(prepared(s, facts).settings(), s);
}

// Seconds and speed are clamped to the nearest limit: 0 becomes 1, 5000 becomes 1000, speed 11
// becomes 10 and -3 becomes 1. Display order is treated differently: 5 falls back to 0 and not to
// the highest valid value.
TEST(ConfigBoxModelTest, OutOfRangeValuesTakeTheControlsLimits) {
  UserSettings s = packageDefaults();
  s.Seconds = 0;
  s.EffectSpeed = 11;
  s.DisplayOrder = 5;
  ConfigBoxModel model = prepared(s);
  EXPECT_EQ(model.settings().Seconds, 1);
  EXPECT_EQ(model.settings().EffectSpeed, 10);
  EXPECT_EQ(model.settings().DisplayOrder, 0);
  s.Seconds = 5000;
  s.EffectSpeed = -3;
  model = prepared(s);
  EXPECT_EQ(model.settings().Seconds, 1000);
  EXPECT_EQ(model.settings().EffectSpeed, 1);
}

// The six bytes are the codes 120, 0, 3, 121, 255 and 1. Code n belongs to row n - 1, so the three
// valid ones check rows 119, 2 and 0, and settings() returns them in row order as 1, 3, 120. The
// explicit length is needed because the zero byte would otherwise end the string after its first
// code.
TEST(ConfigBoxModelTest, EffectSetChecksRowsOfCodesOneTo120AndWritesThemInOrder) {
  UserSettings s = packageDefaults();
  // Any order is read; codes 0 and above 120 check nothing.
  s.Effect = QByteArray("\x78\x00\x03\x79\xff\x01", 6);
  const ConfigBoxModel model = prepared(s);
  int checked = 0;
  for (bool on : model.controls().effects) checked += on ? 1 : 0;
  EXPECT_EQ(checked, 3);
  EXPECT_TRUE(model.controls().effects[0]);
  EXPECT_TRUE(model.controls().effects[2]);
  EXPECT_TRUE(model.controls().effects[119]);
  EXPECT_EQ(model.settings().Effect, QByteArray("\x01\x03\x78", 3));
}

// Row i stands for code i + 1, so a full selection is the bytes 1 to 120 in order. With nothing
// checked the result is an empty array, not 120 zeros.
TEST(ConfigBoxModelTest, SelectAllAndNoneCheckAndUncheckEveryRow) {
  ConfigBoxModel model = prepared(packageDefaults());
  model.btnSelectAllClick();
  ASSERT_EQ(model.settings().Effect.size(), 120);
  for (int i = 0; i < 120; ++i) EXPECT_EQ(static_cast<unsigned char>(model.settings().Effect[i]), i + 1);
  model.btnSelectNoneClick();
  EXPECT_TRUE(model.settings().Effect.isEmpty());
}

// The random position survives a change of size: Unchanged with random is 3, and switching to
// OnlyIfTooBig gives 5 without choosing the position again. Fit has no position, so random must
// not count there; adding it to the code would give 1, which means Stretch.
TEST(ConfigBoxModelTest, ResizeToFitAfterUnchangedWithRandomPositionStoresZero) {
  ConfigBoxModel model = prepared(packageDefaults());
  EXPECT_FALSE(model.controls().positionEnabled);
  model.chooseSize(StretchSize::Unchanged);
  EXPECT_TRUE(model.controls().positionEnabled);
  model.choosePosition(true);
  EXPECT_EQ(model.settings().Stretch, 3);
  model.chooseSize(StretchSize::OnlyIfTooBig);
  EXPECT_EQ(model.settings().Stretch, 5);
  model.chooseSize(StretchSize::Fit);
  EXPECT_FALSE(model.controls().positionEnabled);
  EXPECT_EQ(model.controls().sizeCode, 0);
  EXPECT_EQ(model.settings().Stretch, 0);
}

class LastExitBoxTest : public ::testing::TestWithParam<ExitBox> {};

// The model keeps at least one exit box on. The loop clears the other three, which is allowed, and
// the click that would clear the fourth is undone. The rule depends on how many are on, not on
// which: once another box is checked, the same click succeeds. Running it for each box shows that
// none is special.
TEST_P(LastExitBoxTest, UncheckingTheLastExitBoxChecksItAgain) {
  ConfigBoxModel model = prepared(packageDefaults());
  const ExitBox last = GetParam();
  for (ExitBox box : {ExitBox::MouseMove, ExitBox::MouseButton, ExitBox::Keyboard, ExitBox::Escape}) {
    if (box != last) model.clickExitBox(box, false);
  }
  // Starts as four false values, indexed by ExitBox like exits itself, so comparing whole arrays
  // also proves that the other three really went off.
  std::array<bool, 4> expected{};
  expected[static_cast<size_t>(last)] = true;
  EXPECT_EQ(model.controls().exits, expected);
  model.clickExitBox(last, false);
  EXPECT_EQ(model.controls().exits, expected);
  // With a second one on again, the first may go.
  const ExitBox other = last == ExitBox::Escape ? ExitBox::MouseMove : ExitBox::Escape;
  model.clickExitBox(other, true);
  model.clickExitBox(last, false);
  EXPECT_FALSE(model.controls().exits[static_cast<size_t>(last)]);
  EXPECT_TRUE(model.controls().exits[static_cast<size_t>(other)]);
}

INSTANTIATE_TEST_SUITE_P(EachBox, LastExitBoxTest,
                         ::testing::Values(ExitBox::MouseMove, ExitBox::MouseButton, ExitBox::Keyboard,
                                           ExitBox::Escape));

struct FeatureCase {
  const char* name;
  bool clock, calendar, news, updates;
  bool tabHiddenByPackage;
  bool tabVisible;
  // Both arrays follow the order of the flags above: clock, calendar, news, updates.
  std::array<bool, 4> visible;
  std::array<int, 4> tops;  // checked only for the visible boxes
};

class FeaturesTabTest : public ::testing::TestWithParam<FeatureCase> {};

// Boxes of missing features leave no gap. The first visible one sits at 20 and each further one 22
// lower, so updates is at 42 when only calendar precedes it and at 86 when all four show. With no
// feature at all the tab itself disappears, even if the package did not hide it.
TEST_P(FeaturesTabTest, VisibleBoxesStackFromTop20) {
  const FeatureCase& c = GetParam();
  ConfigBoxPackageFacts facts;
  facts.hasClockFace = c.clock;
  facts.hasCalendarBackground = c.calendar;
  facts.hasNewsFeeds = c.news;
  facts.allowUpdates = c.updates;
  facts.tabHidden[static_cast<size_t>(Tab::Features)] = c.tabHiddenByPackage;
  const ConfigBoxModel model = prepared(packageDefaults(), facts);
  EXPECT_EQ(model.controls().tabVisible[static_cast<size_t>(Tab::Features)], c.tabVisible);
  // When the package hides the tab, only its visibility is checked, so the empty arrays in that
  // case are not expectations.
  if (c.tabHiddenByPackage) return;
  EXPECT_EQ(model.controls().featureVisible, c.visible);
  for (size_t i = 0; i < 4; ++i) {
    if (c.visible[i]) {
      EXPECT_EQ(model.controls().featureTop[i], c.tops[i]) << "box " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeaturesTabTest,
    ::testing::Values(FeatureCase{"None", false, false, false, false, false, false, {}, {}},
                      FeatureCase{"OnlyClock", true, false, false, false, false, true, {true, false, false, false},
                                  {20, 0, 0, 0}},
                      FeatureCase{"CalendarAndUpdates", false, true, false, true, false, true,
                                  {false, true, false, true}, {0, 20, 0, 42}},
                      FeatureCase{"OnlyNews", false, false, true, false, false, true, {false, false, true, false},
                                  {0, 0, 20, 0}},
                      FeatureCase{"All", true, true, true, true, false, true, {true, true, true, true},
                                  {20, 42, 64, 86}},
                      FeatureCase{"HiddenByPackage", true, true, true, true, true, false, {}, {}}),
    [](const ::testing::TestParamInfo<FeatureCase>& info) { return std::string(info.param.name); });

struct PlaylistCase {
  const char* name;
  bool customAllowed;
  int musicCount;
  int height;
  bool choiceVisible;
  bool playMyOwn;
  bool builtInEnabled;
  bool shuffleVisible;
  std::array<int, 3> tops;
};

class PlaylistGroupTest : public ::testing::TestWithParam<PlaylistCase> {};

// Two facts choose the layout. If own playlists are allowed, the choice is shown, the group is 159
// high and the checks start at 86; if not, it is usually 95 high and they start at 22. A single
// track with no own playlist is the exception, with no shuffle, a height of 111 and checks from
// 38. Without music the user's own playlist is selected and the built-in one disabled, even where
// the choice is hidden.
TEST_P(PlaylistGroupTest, ConfigurationBranchShapesThePlaylistGroup) {
  const PlaylistCase& c = GetParam();
  ConfigBoxPackageFacts facts;
  facts.customPlaylistAllowed = c.customAllowed;
  facts.musicCount = c.musicCount;
  const ConfigBoxModel model = prepared(packageDefaults(), facts);
  const auto& controls = model.controls();
  EXPECT_EQ(controls.playlistHeight, c.height);
  EXPECT_EQ(controls.playlistChoiceVisible, c.choiceVisible);
  EXPECT_EQ(controls.playMyOwn, c.playMyOwn);
  // The selection is also what gets written, so a package without music stores UseCustomPlaylist
  // as true although the settings did not ask for it.
  EXPECT_EQ(model.settings().UseCustomPlaylist, c.playMyOwn);
  EXPECT_EQ(controls.playBuiltInEnabled, c.builtInEnabled);
  EXPECT_EQ(controls.shuffleVisible, c.shuffleVisible);
  EXPECT_EQ(controls.playOneRandomVisible, c.shuffleVisible);
  EXPECT_TRUE(controls.playlistEditorEnabled);
  EXPECT_EQ(model.playlistCheckTops(), c.tops);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaylistGroupTest,
    ::testing::Values(PlaylistCase{"OwnAllowed", true, 3, 159, true, false, true, true, {86, 108, 130}},
                      PlaylistCase{"BuiltInOnly", false, 3, 95, false, false, true, true, {22, 44, 66}},
                      PlaylistCase{"NoMusicNoOwn", false, 0, 95, false, true, false, true, {22, 44, 66}},
                      PlaylistCase{"OneTrackNoOwn", false, 1, 111, false, false, true, false, {38, 60, 82}},
                      PlaylistCase{"OneTrackOwnAllowed", true, 1, 159, true, false, true, true, {86, 108, 130}},
                      PlaylistCase{"NoMusicOwnAllowed", true, 0, 159, true, true, false, true, {86, 108, 130}}),
    [](const ::testing::TestParamInfo<PlaylistCase>& info) { return std::string(info.param.name); });

// The first half turns everything on and the second uses default facts, under which the same
// panels vanish. The width stays 577 while the height drops from 394 to 321. The dual monitor
// group depends on the machine's monitor count, not on the package. Hiding the Sound tab must
// leave General visible, which shows that the tab flags act separately.
TEST(ConfigBoxModelTest, PanelsFollowThePackageAndTheSystem) {
  ConfigBoxPackageFacts facts;
  facts.hasBanner = true;
  facts.hasBannerLink = true;
  facts.hasWebsite = true;
  facts.monitorCount = 2;
  facts.tabHidden[static_cast<size_t>(Tab::Sound)] = true;
  ConfigBoxModel model = prepared(packageDefaults(), facts);
  EXPECT_EQ(model.controls().boxSize, QSize(577, 394));  // the "created with" line is never shown
  EXPECT_TRUE(model.controls().bannerVisible);
  EXPECT_TRUE(model.controls().bannerHandCursor);
  EXPECT_TRUE(model.controls().websiteVisible);
  EXPECT_TRUE(model.controls().dualMonitorGroupVisible);
  EXPECT_FALSE(model.controls().tabVisible[static_cast<size_t>(Tab::Sound)]);
  EXPECT_TRUE(model.controls().tabVisible[static_cast<size_t>(Tab::General)]);

  model = prepared(packageDefaults(), ConfigBoxPackageFacts{});
  EXPECT_EQ(model.controls().boxSize, QSize(577, 321));
  EXPECT_FALSE(model.controls().bannerVisible);
  EXPECT_FALSE(model.controls().websiteVisible);
  EXPECT_FALSE(model.controls().dualMonitorGroupVisible);
}

// Hiding a tab affects only what is shown. The two exits that were off must come back off, not
// reset to the defaults in which all four are on, or saving the box would change settings the user
// could not see.
TEST(ConfigBoxModelTest, HiddenBehaviorTabStillWritesTheExitSettingsAsRead) {
  UserSettings s = packageDefaults();
  s.ExitMouseMove = false;
  s.ExitKeyboard = false;
  ConfigBoxPackageFacts facts;
  facts.tabHidden[static_cast<size_t>(Tab::Behavior)] = true;
  const ConfigBoxModel model = prepared(s, facts);
  EXPECT_FALSE(model.controls().tabVisible[static_cast<size_t>(Tab::Behavior)]);
  EXPECT_FALSE(model.settings().ExitMouseMove);
  EXPECT_TRUE(model.settings().ExitMouseButton);
  EXPECT_FALSE(model.settings().ExitKeyboard);
  EXPECT_TRUE(model.settings().ExitESC);
}

}  // namespace
