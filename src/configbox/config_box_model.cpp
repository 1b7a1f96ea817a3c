/*
 * Turns the stored settings and the package's facts into the state of the box's controls, applies
 * the rules that run on clicks, and reads the values back for saving. Everything works on the one
 * controls_ state. prepare() fills it, then later steps override parts of it, so their order
 * matters. The choose and click methods store a change and then run the matching handler, which
 * derives the codes that settings() later combines.
 */
#include "config_box_model.h"

#include <algorithm>

namespace configbox {
namespace {

using package::StretchSize;

// Decides both whether the position group is enabled and whether settings() adds the position
// code, so the two stay in step.
bool hasPosition(StretchSize size) { return size == StretchSize::Unchanged || size == StretchSize::OnlyIfTooBig; }

size_t index(ExitBox box) { return static_cast<size_t>(box); }

}  // namespace

ConfigBoxPackageFacts factsFromPackage(const package::SaverPackage& package, int monitorCount) {
  const package::PackageHeader& header = package.header;
  ConfigBoxPackageFacts facts;
  // The order must match Tab, because fillControls() looks up each flag by tab number.
  facts.tabHidden = {header.HideGeneralTab, header.HidePositionTab, header.HideEffectsTab,
                     header.HideSoundTab,   header.HideBehaviorTab, header.HideFeaturesTab};
  facts.hasClockFace = package.resources.HasData("o:clock:face");
  facts.hasCalendarBackground = package.resources.HasData("o:cld:bg");
  facts.hasNewsFeeds = !package.texts[package::kNewsFeedsText].isEmpty();
  facts.allowUpdates = header.AllowUpdates;
  facts.customPlaylistAllowed = header.CustomPlaylistAllowed;
  facts.musicCount = header.MusicCount;
  facts.hasWebsite = !package.texts[package::kWebsiteText].isEmpty();
  facts.hasBanner = header.BannerSize > 0;
  facts.hasBannerLink = !package.texts[package::kBannerLinkText].isEmpty();
  facts.monitorCount = monitorCount;
  return facts;
}

// FormCreateConfigBranch() comes after fillControls() because it overrides the loaded playlist
// choice when the package has no music.
void ConfigBoxModel::prepare(const package::UserSettings& settings, const ConfigBoxPackageFacts& facts) {
  fillControls(settings, facts);
  arrangePanels(facts);
  FormCreateConfigBranch(facts);
}

void ConfigBoxModel::fillControls(const package::UserSettings& settings, const ConfigBoxPackageFacts& facts) {
  ConfigControls& c = controls_;
  // A stored 0 becomes 1 and 5000 becomes 1000, and settings() returns the clamped value.
  c.seconds = std::clamp(settings.Seconds, 1, 1000);  // the spin box keeps its range

  c.displayOrder = settings.DisplayOrder == 1 || settings.DisplayOrder == 2 ? settings.DisplayOrder : 0;
  c.desktopStart = settings.DesktopStart;

  // A code outside 0..6 leaves the designed choice; the show still uses it as read.
  switch (settings.Stretch) {
    case 0: c.size = StretchSize::Fit; break;
    case 1: c.size = StretchSize::Stretch; break;
    case 2:
    case 3: c.size = StretchSize::Unchanged; break;
    case 4:
    case 5: c.size = StretchSize::OnlyIfTooBig; break;
    case 6: c.size = StretchSize::Fill; break;
    default: break;
  }
  // Codes 2 to 5 pack size and position together: 3 means unchanged size at a random position, 4
  // only-if-too-big and centered. Other codes leave the position choice as it was.
  if (settings.Stretch == 2 || settings.Stretch == 4) c.randomPosition = false;
  if (settings.Stretch == 3 || settings.Stretch == 5) c.randomPosition = true;
  // Both handlers run once size and position are set, since settings() reads the derived codes and
  // not the choices themselves.
  rbSizeResizeClick();
  rbPosCenterClick();

  c.effectSpeed = std::clamp(settings.EffectSpeed, 1, 10);  // the slider's range
  // Rows are cleared first, so only codes in the set end up checked. Codes outside 1..120 are
  // dropped and repeats collapse: bytes 5, 3, 5, 200 check rows 4 and 2, and effectSet() gives
  // back 3, 5.
  c.effects.fill(false);
  for (const char ch : settings.Effect) {
    const int code = static_cast<unsigned char>(ch);
    if (code >= 1 && code <= kEffectRows) c.effects[static_cast<size_t>(code - 1)] = true;
  }

  c.loop = settings.Loop;
  c.shuffle = settings.ShuffleMelody;
  c.mute = settings.Mute;
  c.playOneRandom = settings.PlayOneRandom;
  c.playMyOwn = settings.UseCustomPlaylist;
  // Listed in ExitBox order, which index() relies on.
  c.exits = {settings.ExitMouseMove, settings.ExitMouseButton, settings.ExitKeyboard, settings.ExitESC};
  c.disableDualMonitor = settings.DisableTwoMonitors;
  c.dualMonitorGroupVisible = facts.monitorCount > 1;

  c.websiteVisible = facts.hasWebsite;
  for (int tab = 0; tab < kTabCount; ++tab) c.tabVisible[static_cast<size_t>(tab)] = !facts.tabHidden[static_cast<size_t>(tab)];

  // Loaded even for boxes that stay hidden, so settings() hands their values back unchanged. The
  // order is that of Feature.
  c.features = {settings.HideClock, settings.HideCalendar, settings.DisableRSS, settings.DisableAutoupdate};
  const size_t features = static_cast<size_t>(Tab::Features);
  if (!facts.tabHidden[features]) {
    c.featureVisible = {facts.hasClockFace, facts.hasCalendarBackground, facts.hasNewsFeeds, facts.allowUpdates};
    // Only visible boxes take a place, so no gaps appear: with no clock face but a calendar
    // background and news feeds, those two sit at 20 and 42.
    int top = kFirstFeatureTop;
    bool any = false;
    for (size_t i = 0; i < c.featureVisible.size(); ++i) {
      if (!c.featureVisible[i]) continue;
      c.featureTop[i] = top;
      top += kFeatureStep;
      any = true;
    }
    // A tab without a single visible box is hidden too, even though the package did not hide it.
    if (!any) c.tabVisible[features] = false;
  }
}

void ConfigBoxModel::arrangePanels(const ConfigBoxPackageFacts& facts) {
  ConfigControls& c = controls_;
  // The designed 409 loses 15 for the link line, giving 394 with a banner, and another 73 without
  // one, giving 321.
  int height = kDesignedBoxSize.height();
  c.bannerVisible = facts.hasBanner;
  c.bannerHandCursor = facts.hasBanner && facts.hasBannerLink;
  if (!facts.hasBanner) height -= kBannerStripHeight;
  height -= kLinkHeight;  // the "created with" line is never shown in the box
  c.boxSize = QSize(kDesignedBoxSize.width(), height);
}

void ConfigBoxModel::FormCreateConfigBranch(const ConfigBoxPackageFacts& facts) {
  ConfigControls& c = controls_;
  if (!facts.customPlaylistAllowed) {
    c.playlistHeight = kPlaylistHeightWithoutChoice;
    c.playlistChoiceVisible = false;
  }
  // Without built-in music the user's own list is the only choice left, so it replaces the loaded
  // setting and is what settings() returns.
  if (facts.musicCount == 0) {
    c.playMyOwn = true;
    c.playBuiltInEnabled = false;
  }
  // Must follow the first test: both match here, and the height of 111 has to replace the 95 set
  // there. With a single track, shuffling and picking one at random have no effect to offer.
  if (facts.musicCount == 1 && !facts.customPlaylistAllowed) {
    c.shuffleVisible = false;
    c.playOneRandomVisible = false;
    c.playlistHeight = kPlaylistHeightOneTrack;
  }
}

void ConfigBoxModel::btnSelectAllClick() { controls_.effects.fill(true); }

void ConfigBoxModel::btnSelectNoneClick() { controls_.effects.fill(false); }

// Has to run after each change of size; until then sizeCode still holds the previous choice.
void ConfigBoxModel::rbSizeResizeClick() {
  controls_.positionEnabled = hasPosition(controls_.size);
  controls_.sizeCode = static_cast<int>(controls_.size);
}

// The code is the amount settings() adds to the size code, 1 for random and 0 for centered.
void ConfigBoxModel::rbPosCenterClick() { controls_.positionCode = controls_.randomPosition ? 1 : 0; }

void ConfigBoxModel::rbSequentialClick() {
  // The order code is the checked button's code; nothing else depends on it.
  controls_.displayOrder = std::clamp(controls_.displayOrder, 0, 2);
}

// Expects the click to be stored in exits already. If that left no box checked, the clicked one is
// checked again: with only Keyboard on, unchecking it turns it back on.
void ConfigBoxModel::cbExitKeyboardClick(ExitBox clicked) {
  const auto& exits = controls_.exits;
  if (std::none_of(exits.begin(), exits.end(), [](bool on) { return on; })) controls_.exits[index(clicked)] = true;
}

void ConfigBoxModel::chooseSize(StretchSize size) {
  controls_.size = size;
  rbSizeResizeClick();
}

void ConfigBoxModel::choosePosition(bool random) {
  controls_.randomPosition = random;
  rbPosCenterClick();
}

// An order outside 0..2 is pulled to the nearest end by the handler, so 7 becomes 2, whereas
// fillControls() turns an unknown stored order into 0.
void ConfigBoxModel::chooseOrder(int order) {
  controls_.displayOrder = order;
  rbSequentialClick();
}

void ConfigBoxModel::clickExitBox(ExitBox box, bool checked) {
  controls_.exits[index(box)] = checked;
  cbExitKeyboardClick(box);
}

// Rows 0 and 119 give the bytes 1 and 120, the reverse of the mapping in fillControls(). No
// checked row gives an empty set.
QByteArray ConfigBoxModel::effectSet() const {
  QByteArray set;
  for (int row = 0; row < kEffectRows; ++row) {
    if (controls_.effects[static_cast<size_t>(row)]) set.append(static_cast<char>(row + 1));
  }
  return set;
}

package::UserSettings ConfigBoxModel::settings() const {
  const ConfigControls& c = controls_;
  package::UserSettings s;
  s.Seconds = c.seconds;
  // The position code counts only for the two sizes that have a position.
  s.Stretch = c.sizeCode + (hasPosition(static_cast<StretchSize>(c.sizeCode)) ? c.positionCode : 0);
  s.DisplayOrder = c.displayOrder;
  s.DesktopStart = c.desktopStart;
  s.Loop = c.loop;
  s.Mute = c.mute;
  s.ShuffleMelody = c.shuffle;
  s.Effect = effectSet();
  s.EffectSpeed = c.effectSpeed;
  s.PlayOneRandom = c.playOneRandom;
  s.ExitMouseMove = c.exits[index(ExitBox::MouseMove)];
  s.ExitMouseButton = c.exits[index(ExitBox::MouseButton)];
  s.ExitKeyboard = c.exits[index(ExitBox::Keyboard)];
  s.ExitESC = c.exits[index(ExitBox::Escape)];
  s.UseCustomPlaylist = c.playMyOwn;
  s.DisableTwoMonitors = c.disableDualMonitor;
  s.HideClock = c.features[static_cast<size_t>(Feature::HideClock)];
  s.HideCalendar = c.features[static_cast<size_t>(Feature::HideCalendar)];
  s.DisableRSS = c.features[static_cast<size_t>(Feature::HideRss)];
  s.DisableAutoupdate = c.features[static_cast<size_t>(Feature::NoAutoUpdates)];
  return s;
}

// Subtracting fixed distances from the bottom edge moves the boxes with the group: height 159
// gives 86, 108, 130 and height 95 gives 22, 44, 66.
std::array<int, 3> ConfigBoxModel::playlistCheckTops() const {
  std::array<int, 3> tops{};
  for (size_t i = 0; i < tops.size(); ++i) tops[i] = controls_.playlistHeight - kPlaylistCheckDistance[i];
  return tops;
}

}  // namespace configbox
