#pragma once

#include "saver_package.h"
#include "user_settings.h"

#include <QSize>

#include <array>

namespace configbox {

inline constexpr int kEffectRows = 120;  // the effects of the check list, in effect-number order
inline constexpr int kTabCount = 6;
enum class Tab : int { General, Position, Effects, Sound, Behavior, Features };
enum class ExitBox : int { MouseMove, MouseButton, Keyboard, Escape };
enum class Feature : int { HideClock, HideCalendar, HideRss, NoAutoUpdates };

// The designed size of the box and the parts that go when they are not needed.
inline constexpr QSize kDesignedBoxSize{577, 409};
inline constexpr int kBannerStripHeight = 73;
inline constexpr int kLinkHeight = 15;

// The designed geometry of the playlist group: its three heights, and the
// distance of each check box's top from the group's bottom edge, which the
// check boxes keep when the group changes height.
inline constexpr int kPlaylistHeight = 159;
inline constexpr int kPlaylistHeightWithoutChoice = 95;
inline constexpr int kPlaylistHeightOneTrack = 111;
inline constexpr std::array<int, 3> kPlaylistCheckDistance = {73, 51, 29};  // cbLoop, cbShuffle, cbPlayOneRandom

// Feature check boxes: the first visible one at top 20, each next 22 lower.
inline constexpr int kFirstFeatureTop = 20;
inline constexpr int kFeatureStep = 22;

// What the box needs to know about the package and the system.
struct ConfigBoxPackageFacts {
  std::array<bool, kTabCount> tabHidden{};  // HideGeneralTab .. HideFeaturesTab
  bool hasClockFace = false;                // named resource "o:clock:face"
  bool hasCalendarBackground = false;       // named resource "o:cld:bg"
  bool hasNewsFeeds = false;                // text slot 19 not empty
  bool allowUpdates = false;
  bool customPlaylistAllowed = false;
  int musicCount = 0;
  bool hasWebsite = false;     // text slot 2 not empty
  bool hasBanner = false;      // BannerSize > 0
  bool hasBannerLink = false;  // text slot 12 not empty
  int monitorCount = 1;
};

ConfigBoxPackageFacts factsFromPackage(const package::SaverPackage& package, int monitorCount);

// The state of every control of the box that a rule touches: values,
// visibility, enabled state and the geometry that changes. The designed
// defaults are the initial values.
struct ConfigControls {
  // General
  int seconds = 5;          // edSeconds, 1..1000
  int displayOrder = 0;     // the order group's code: rbSequential 0, rbRandom 1, rbMixed 2
  bool desktopStart = false;  // cbDesktop

  // Position
  package::StretchSize size = package::StretchSize::Fit;  // the checked size button
  bool randomPosition = false;                            // rbPosRandom checked (else rbPosCenter)
  bool positionEnabled = false;                           // gbPosition and both its buttons
  int sizeCode = 0;                                       // set by rbSizeResizeClick
  int positionCode = 0;                                   // set by rbPosCenterClick

  // Effects
  std::array<bool, kEffectRows> effects{};  // checked rows of lbEffects
  int effectSpeed = 4;                      // tbEffectSpeed, 1..10

  // Sound
  bool mute = false;
  bool playMyOwn = false;  // rbPlayMyOwn checked (else rbPlayBuiltIn)
  bool playBuiltInEnabled = true;
  bool playlistChoiceVisible = true;  // rbPlayBuiltIn, rbPlayMyOwn, btnPlaylistEditor
  bool playlistEditorEnabled = true;
  int playlistHeight = kPlaylistHeight;
  bool loop = true;
  bool shuffle = false;
  bool shuffleVisible = true;
  bool playOneRandom = false;
  bool playOneRandomVisible = true;

  // Behavior
  std::array<bool, 4> exits{true, true, true, true};  // by ExitBox
  bool disableDualMonitor = false;
  bool dualMonitorGroupVisible = false;

  // Features
  std::array<bool, 4> features{};  // by Feature
  std::array<bool, 4> featureVisible{true, true, true, true};
  std::array<int, 4> featureTop{20, 42, 64, 86};

  // The box
  std::array<bool, kTabCount> tabVisible{true, true, true, true, true, true};
  bool websiteVisible = true;
  bool bannerVisible = true;  // BannerPlaceHolderPanel
  bool bannerHandCursor = false;
  QSize boxSize = kDesignedBoxSize;

  bool operator==(const ConfigControls&) const = default;
};

// The rules of the configuration box, without a window: how the controls are
// filled from the effective settings, how the package shapes the box, what
// each handler changes, and the twenty values the box writes when it closes.
class ConfigBoxModel {
 public:
  // The whole preparation of the box, in its order: the controls filled from
  // the settings, the panels arranged, the configuration branch of FormCreate.
  void prepare(const package::UserSettings& settings, const ConfigBoxPackageFacts& facts);

  // The parts of prepare().
  void fillControls(const package::UserSettings& settings, const ConfigBoxPackageFacts& facts);
  void arrangePanels(const ConfigBoxPackageFacts& facts);  // banner strip, link label, box size
  void FormCreateConfigBranch(const ConfigBoxPackageFacts& facts);

  // Handlers. The view has already put the user's change into controls().
  void btnSelectAllClick();
  void btnSelectNoneClick();
  void rbSizeResizeClick();  // any of the five size buttons
  void rbPosCenterClick();   // either position button
  void rbSequentialClick();  // any of the three order buttons
  // After a click on one of the four exit boxes: the last checked one stays.
  void cbExitKeyboardClick(ExitBox clicked);

  // Convenience for the view and tests: the change and its handler together.
  void chooseSize(package::StretchSize size);
  void choosePosition(bool random);
  void chooseOrder(int order);
  void clickExitBox(ExitBox box, bool checked);

  // The check-list rows as an effect set: the code (row + 1) of every checked
  // row, in list order.
  QByteArray effectSet() const;
  // The twenty values as the box writes them.
  package::UserSettings settings() const;

  const ConfigControls& controls() const { return controls_; }
  ConfigControls& controls() { return controls_; }

  // The top of each playlist check box (cbLoop, cbShuffle, cbPlayOneRandom)
  // for the group's current height.
  std::array<int, 3> playlistCheckTops() const;

 private:
  ConfigControls controls_;
};

}  // namespace configbox
