#pragma once

#include "package_header.h"
#include "saver_package.h"
#include "settings_store.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace package {

// The twenty user settings, named as their registry values. The package
// header holds the defaults; the store holds what the user chose in the
// configuration box.
struct UserSettings {
  int32_t Seconds = 0;
  int32_t Stretch = 0;
  int32_t DisplayOrder = 0;
  bool DesktopStart = false;
  bool Loop = false;
  bool Mute = false;
  bool ShuffleMelody = false;
  QByteArray Effect;  // one character per enabled effect, its code the effect number
  int32_t EffectSpeed = 0;
  bool PlayOneRandom = false;
  bool ExitMouseMove = false;
  bool ExitMouseButton = false;
  bool ExitKeyboard = false;
  bool ExitESC = false;
  bool UseCustomPlaylist = false;
  bool DisableTwoMonitors = false;
  bool HideClock = false;
  bool HideCalendar = false;
  bool DisableRSS = false;
  bool DisableAutoupdate = false;

  bool operator==(const UserSettings&) const = default;
};

// The value names in the order they are read and written.
QStringList userSettingNames();

UserSettings settingsDefaults(const PackageHeader& header, const QByteArray& effectSetText /*slot 17*/);

// What the configuration box can store for the numbers that have a range.
inline constexpr int32_t kLowestSeconds = 1;
inline constexpr int32_t kHighestSeconds = 1000;
inline constexpr int32_t kLowestEffectSpeed = 1;
inline constexpr int32_t kHighestEffectSpeed = 10;

// Reads each existing value over `settings` (which holds the defaults) on
// its own. A value of the wrong type, or a number outside what the
// configuration box can store ("Seconds" 1 to 1000, "DisplayOrder" 0 to 2,
// "EffectSpeed" 1 to 10), keeps its default and the others still apply: a
// damaged value never stops the show, and closing the box writes a good one.
// "Stretch" is kept as read (the show decides what an unknown code does),
// a Boolean is any number (non-zero is true), "Effect" any text. Returns one
// line for each value ignored, for the trace.
QStringList readUserSettings(const SettingsStore& store, const QString& saverName, UserSettings& settings);

// All twenty, in their order, then flush. Booleans are stored as 1 and 0.
bool writeUserSettings(SettingsStore& store, const QString& saverName, const UserSettings& settings,
                       QString* error = nullptr);

// The effective values go where the rest of the system reads them: the header
// fields that held the defaults and the effect-set text. UseCustomPlaylist
// has no place there; it lives in the configuration box's choice.
void applyEffectiveSettings(const UserSettings& settings, PackageHeader& header, QByteArray& effectSetText);

// Presentation mode, this run only: mouse move, mouse button and keyboard
// no longer end the show, Esc does.
void applyPresentationExitOverride(UserSettings& settings);

// "Stretch" (and an item's SizeMode) = a size part + a position part
// (random = 1), the latter only for the two sizes that have a position.
enum class StretchSize : int32_t { Fit = 0, Stretch = 1, Unchanged = 2, OnlyIfTooBig = 4, Fill = 6 };
struct StretchChoice {
  StretchSize size = StretchSize::Fit;
  bool randomPosition = false;
};
int32_t stretchCode(StretchSize size, bool randomPosition);
// The configuration box's choice for a stored code; codes outside 0..6 give
// its designed default, fit and centred (the show still uses the code as read).
StretchChoice stretchChoice(int32_t code);

// "\Updates": entries N = 0, 1, ... up to the first without "url"+N or
// "active"+N. Active entries whose "fullfname"+N exists become items through
// AddExternalItem. An entry with a missing or mistyped value is skipped and
// the entries after it are still read. Returns the number of items added;
// `stopReason` gets why the first broken entry was skipped, if one was.
int readDownloadedItems(const SettingsStore& store, const QString& saverName,
                        const std::function<bool(const QString&)>& fileExists, SaverPackage& package,
                        QString* stopReason = nullptr);

}  // namespace package
