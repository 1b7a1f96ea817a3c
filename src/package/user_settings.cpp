#include "user_settings.h"

#include "external_item.h"
#include "windows1252.h"

#include <array>
#include <limits>
#include <optional>

namespace package {
namespace {

enum class Kind { Integer, Boolean, Text };

struct SettingField {
  const char* name;
  Kind kind;
  int32_t UserSettings::*integer;
  bool UserSettings::*boolean;
  QByteArray UserSettings::*text;
  // The numbers the configuration box can store; anything else keeps the default.
  int32_t lowest = std::numeric_limits<int32_t>::min();
  int32_t highest = std::numeric_limits<int32_t>::max();
};

constexpr SettingField integerField(const char* name, int32_t UserSettings::*member, int32_t lowest, int32_t highest) {
  return {name, Kind::Integer, member, nullptr, nullptr, lowest, highest};
}
// Kept as read, whatever the number: the show decides what an unknown code does.
constexpr SettingField anyIntegerField(const char* name, int32_t UserSettings::*member) {
  return {name, Kind::Integer, member, nullptr, nullptr};
}
constexpr SettingField booleanField(const char* name, bool UserSettings::*member) {
  return {name, Kind::Boolean, nullptr, member, nullptr};
}
constexpr SettingField textField(const char* name, QByteArray UserSettings::*member) {
  return {name, Kind::Text, nullptr, nullptr, member};
}

using U = UserSettings;
// Read and written in this order.
constexpr std::array kFields = {
    integerField("Seconds", &U::Seconds, kLowestSeconds, kHighestSeconds),
    anyIntegerField("Stretch", &U::Stretch),
    integerField("DisplayOrder", &U::DisplayOrder, 0, 2),
    booleanField("DesktopStart", &U::DesktopStart),
    booleanField("Loop", &U::Loop),
    booleanField("Mute", &U::Mute),
    booleanField("ShuffleMelody", &U::ShuffleMelody),
    textField("Effect", &U::Effect),
    integerField("EffectSpeed", &U::EffectSpeed, kLowestEffectSpeed, kHighestEffectSpeed),
    booleanField("PlayOneRandom", &U::PlayOneRandom),
    booleanField("ExitMouseMove", &U::ExitMouseMove),
    booleanField("ExitMouseButton", &U::ExitMouseButton),
    booleanField("ExitKeyboard", &U::ExitKeyboard),
    booleanField("ExitESC", &U::ExitESC),
    booleanField("UseCustomPlaylist", &U::UseCustomPlaylist),
    booleanField("DisableTwoMonitors", &U::DisableTwoMonitors),
    booleanField("HideClock", &U::HideClock),
    booleanField("HideCalendar", &U::HideCalendar),
    booleanField("DisableRSS", &U::DisableRSS),
    booleanField("DisableAutoupdate", &U::DisableAutoupdate),
};

// The phrases complete messages such as: the setting "Loop" holds text, not a number.
QString typeName(SettingsValue::Type type) {
  switch (type) {
    case SettingsValue::Type::Integer:
      return QStringLiteral("a number");
    case SettingsValue::Type::String:
      return QStringLiteral("text");
    case SettingsValue::Type::Other:
      break;
  }
  return QStringLiteral("an unknown kind of value");
}

// Reads the values of one "\Updates" entry. A missing or mistyped value
// gives an empty result and marks the entry failed; the first reason is kept.
class EntryReader {
 public:
  // The store and the key are held by reference and must outlive the reader. The entry number is
  // appended to each name, so entry 3 reads "url3" and "active3".
  EntryReader(const SettingsStore& store, const QString& key, int entry)
      : store_(store), key_(key), suffix_(QString::number(entry)) {}

  // Looks for a value of whatever type and never marks the entry failed, which makes it fit for
  // finding the end of the list.
  bool exists(const char* name) const { return store_.value(key_, QLatin1String(name) + suffix_).has_value(); }
  QString text(const char* name) { return fetch(name, SettingsValue::Type::String).text; }
  bool boolean(const char* name) { return fetch(name, SettingsValue::Type::Integer).integer != 0; }

  bool failed() const { return !error_.isEmpty(); }
  const QString& error() const { return error_; }

 private:
  // On failure the result is a default value, so text() gives an empty string and boolean() gives
  // false. These look like real values, so callers must ask failed() before using them. A filled
  // error_ is itself the failure mark.
  SettingsValue fetch(const char* name, SettingsValue::Type type) {
    const QString fullName = QLatin1String(name) + suffix_;
    const std::optional<SettingsValue> v = store_.value(key_, fullName);
    if (v && v->type == type) return *v;
    if (error_.isEmpty()) {
      error_ = v ? QStringLiteral("\"%1\" holds %2, not %3").arg(fullName, typeName(v->type), typeName(type))
                 : QStringLiteral("\"%1\" is missing").arg(fullName);
    }
    return {};
  }

  const SettingsStore& store_;
  const QString& key_;
  QString suffix_;
  QString error_;
};

}  // namespace

QStringList userSettingNames() {
  QStringList names;
  for (const auto& f : kFields) names << QLatin1String(f.name);
  return names;
}

// The fields are copied by hand here and in applyEffectiveSettings, so a new setting has to be
// added in both places as well as in kFields. The effect is passed in separately because it is a
// package text and not a header field.
UserSettings settingsDefaults(const PackageHeader& header, const QByteArray& effectSetText) {
  UserSettings s;
  s.Seconds = header.DefaultSeconds;
  s.Stretch = header.DefaultStretch;
  s.DisplayOrder = header.DefaultDisplayOrder;
  s.DesktopStart = header.DefaultDesktopStart;
  s.Loop = header.DefaultLoop;
  s.Mute = header.DefaultMute;
  s.ShuffleMelody = header.DefaultShuffleMelody;
  s.Effect = effectSetText;
  s.EffectSpeed = header.DefaultEffectSpeed;
  s.PlayOneRandom = header.DefaultPlayOneRandom;
  s.ExitMouseMove = header.DefaultExitMouseMove;
  s.ExitMouseButton = header.DefaultExitMouseButton;
  s.ExitKeyboard = header.DefaultExitKeyboard;
  s.ExitESC = header.DefaultExitESC;
  s.UseCustomPlaylist = false;  // the package has no default for it
  s.DisableTwoMonitors = header.DefaultDisableTwoMonitors;
  s.HideClock = header.DefaultHideClock;
  s.HideCalendar = header.DefaultHideCalendar;
  s.DisableRSS = header.DefaultDisableRSS;
  s.DisableAutoupdate = header.DefaultDisableAutoupdate;
  return s;
}

QStringList readUserSettings(const SettingsStore& store, const QString& saverName, UserSettings& settings) {
  QStringList ignored;
  const QString key = saverKeyPath(saverName);
  if (!store.keyExists(key)) return ignored;
  const auto ignore = [&ignored](const QString& name, const QString& what) {
    ignored << QStringLiteral("Settings: \"%1\" %2; the package default stands").arg(name, what);
  };
  for (const auto& f : kFields) {
    const QString name = QLatin1String(f.name);
    const std::optional<SettingsValue> v = store.value(key, name);
    if (!v) continue;
    const auto wanted = f.kind == Kind::Text ? SettingsValue::Type::String : SettingsValue::Type::Integer;
    if (v->type != wanted) {
      ignore(name, QStringLiteral("holds %1, not %2").arg(typeName(v->type), typeName(wanted)));
      continue;
    }
    switch (f.kind) {
      case Kind::Integer:
        if (v->integer < f.lowest || v->integer > f.highest) {
          ignore(name, QStringLiteral("holds %1, outside %2 to %3").arg(v->integer).arg(f.lowest).arg(f.highest));
          continue;
        }
        settings.*f.integer = v->integer;
        break;
      case Kind::Boolean:
        settings.*f.boolean = v->integer != 0;
        break;
      case Kind::Text:
        settings.*f.text = toWindows1252(v->text);
        break;
    }
  }
  return ignored;
}

// Stores every setting, even one equal to the package default, so later changes to the package
// defaults no longer reach this user. The setters return nothing; a write that fails can only show
// in the result of flush.
bool writeUserSettings(SettingsStore& store, const QString& saverName, const UserSettings& settings,
                       QString* error) {
  const QString key = saverKeyPath(saverName);
  for (const auto& f : kFields) {
    const QString name = QLatin1String(f.name);
    switch (f.kind) {
      case Kind::Integer:
        store.setInteger(key, name, settings.*f.integer);
        break;
      case Kind::Boolean:
        store.setInteger(key, name, settings.*f.boolean ? 1 : 0);
        break;
      case Kind::Text:
        store.setString(key, name, fromWindows1252(settings.*f.text));
        break;
    }
  }
  return store.flush(error);
}

// Overwrites the package defaults in the header, so code that reads them gets the user's choices.
// Calling settingsDefaults on this header afterwards returns those choices, not the original
// defaults. UseCustomPlaylist has no header field and is not carried over; it has to be taken from
// the settings.
void applyEffectiveSettings(const UserSettings& settings, PackageHeader& header, QByteArray& effectSetText) {
  header.DefaultSeconds = settings.Seconds;
  header.DefaultStretch = settings.Stretch;
  header.DefaultDisplayOrder = settings.DisplayOrder;
  header.DefaultDesktopStart = settings.DesktopStart;
  header.DefaultLoop = settings.Loop;
  header.DefaultMute = settings.Mute;
  header.DefaultShuffleMelody = settings.ShuffleMelody;
  effectSetText = settings.Effect;
  header.DefaultEffectSpeed = settings.EffectSpeed;
  header.DefaultPlayOneRandom = settings.PlayOneRandom;
  header.DefaultExitMouseMove = settings.ExitMouseMove;
  header.DefaultExitMouseButton = settings.ExitMouseButton;
  header.DefaultExitKeyboard = settings.ExitKeyboard;
  header.DefaultExitESC = settings.ExitESC;
  header.DefaultDisableTwoMonitors = settings.DisableTwoMonitors;
  header.DefaultHideClock = settings.HideClock;
  header.DefaultHideCalendar = settings.HideCalendar;
  header.DefaultDisableRSS = settings.DisableRSS;
  header.DefaultDisableAutoupdate = settings.DisableAutoupdate;
}

// Leaves Escape as the only one of the four exits. Only the struct changes, but passing it to
// writeUserSettings afterwards would store the override.
void applyPresentationExitOverride(UserSettings& settings) {
  settings.ExitMouseMove = false;
  settings.ExitMouseButton = false;
  settings.ExitKeyboard = false;
  settings.ExitESC = true;
}

int32_t stretchCode(StretchSize size, bool randomPosition) {
  const auto code = static_cast<int32_t>(size);
  // Only these two sizes have a random variant, stored as the next number; for the others
  // randomPosition is dropped. The result agrees with stretchChoice as long as the enum values are
  // 2 and 4, so that random gives 3 and 5.
  const bool hasPosition = size == StretchSize::Unchanged || size == StretchSize::OnlyIfTooBig;
  return hasPosition && randomPosition ? code + 1 : code;
}

StretchChoice stretchChoice(int32_t code) {
  switch (code) {
    case 0: return {StretchSize::Fit, false};
    case 1: return {StretchSize::Stretch, false};
    case 2: return {StretchSize::Unchanged, false};
    case 3: return {StretchSize::Unchanged, true};
    case 4: return {StretchSize::OnlyIfTooBig, false};
    case 5: return {StretchSize::OnlyIfTooBig, true};
    case 6: return {StretchSize::Fill, false};
    // An unknown code, such as 7 or -1, gives a default StretchChoice, and the number itself is
    // lost.
    default: return {};
  }
}

// Entries are numbered from 0 without gaps: with entries 0, 1 and 3 stored, reading ends at 2 and
// entry 3 is never seen. The result counts the items added, not the entries read.
int readDownloadedItems(const SettingsStore& store, const QString& saverName,
                        const std::function<bool(const QString&)>& fileExists, SaverPackage& package,
                        QString* stopReason) {
  const QString key = saverKeyPath(saverName) + QStringLiteral("\\Updates");
  if (!store.keyExists(key)) return 0;
  int added = 0;
  // A broken entry is skipped; the entries after it are still read.
  auto skip = [&](const QString& reason) {
    // Only the first reason is kept. A string that is not empty on entry stays as it is, so the
    // caller should pass an empty one.
    if (stopReason && stopReason->isEmpty()) *stopReason = reason;
  };
  for (int entry = 0; entry < std::numeric_limits<int>::max(); ++entry) {
    EntryReader r(store, key, entry);
    // This is the normal end of the list. Only presence counts here, so an "active" value of the
    // wrong type is reported and skipped below instead of ending the list.
    if (!r.exists("url") || !r.exists("active")) return added;
    const bool active = r.boolean("active");
    if (r.failed()) {
      skip(r.error());
      continue;
    }
    // An inactive entry is passed over without a reason, and its remaining values are not looked
    // at.
    if (!active) continue;
    const QString path = r.text("fullfname");
    if (r.failed()) {
      skip(r.error());
      continue;
    }
    // Tested before the other values are read, so an entry whose file is gone is skipped silently
    // even if more of it is missing.
    if (!fileExists(path)) continue;

    // All values are read before the single check below. If several are missing or mistyped, the
    // reason names the first in this order. Numbers such as colours and positions are stored as
    // text here, while the flags are integers.
    const QString caption = r.text("caption");
    const QString labelPosition = r.text("labelposition");
    const QString fontColor = r.text("fontcolor");
    const QString labelX = r.text("labelx");
    const QString labelY = r.text("labely");
    const QString labelBg = r.text("labelbg");
    const bool transparent = r.boolean("labeltransparent");
    const bool antialiased = r.boolean("labelantialiased");
    const bool shadow = r.boolean("labelshadow");
    const QString fontName = r.text("fontname");
    const QString fontSize = r.text("fontsize");
    const bool italic = r.boolean("fontitalic");
    const bool bold = r.boolean("fontbold");
    const QString imageSize = r.text("imagesize");
    const QString imagePos = r.text("imagepos");
    if (r.failed()) {
      skip(r.error());
      continue;
    }

    // The arguments run roughly in reverse of the order of reading, with bold before italic and
    // labelY before labelX. Many neighbours share a type, so two swapped arguments would still
    // compile.
    AddExternalItem(package, path, externalFileExtension(path), imagePos, imageSize, bold, italic, fontSize, fontName,
                    shadow, antialiased, transparent, labelBg, labelY, labelX, fontColor, labelPosition, caption);
    ++added;
  }
  return added;
}

}  // namespace package
