// The twenty user settings over the package defaults, their writing, their
// effective values, and the downloaded items kept in "\Updates".
#include "memory_settings_store.h"
#include "qsettings_store.h"
#include "user_settings.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

#include <limits>
#include <string>

using namespace package;

namespace {

const QString kSaver = QStringLiteral("My Saver");
// The key that readUserSettings() and writeUserSettings() have to derive from kSaver. The tests
// store and look up values under it directly, so a changed derivation shows up as defaults left
// standing.
const QString kKey = QStringLiteral("Software\\Vantorix\\My Saver");

// The value names in the order the configuration box writes them.
const QStringList kNamesInOrder = {
    QStringLiteral("Seconds"),         QStringLiteral("Stretch"),         QStringLiteral("DisplayOrder"),
    QStringLiteral("DesktopStart"),    QStringLiteral("Loop"),            QStringLiteral("Mute"),
    QStringLiteral("ShuffleMelody"),   QStringLiteral("Effect"),          QStringLiteral("EffectSpeed"),
    QStringLiteral("PlayOneRandom"),   QStringLiteral("ExitMouseMove"),   QStringLiteral("ExitMouseButton"),
    QStringLiteral("ExitKeyboard"),    QStringLiteral("ExitESC"),         QStringLiteral("UseCustomPlaylist"),
    QStringLiteral("DisableTwoMonitors"), QStringLiteral("HideClock"),    QStringLiteral("HideCalendar"),
    QStringLiteral("DisableRSS"),      QStringLiteral("DisableAutoupdate"),
};

// One byte per effect code, here 1 and 2. sampleChoices() has other bytes, so a test can tell
// whose effects it sees.
const QByteArray kPackageEffects("\x01\x02", 2);

// Every default distinct from its neighbours, so a swapped field shows.
PackageHeader sampleHeader() {
  PackageHeader h;
  h.DefaultSeconds = 7;
  h.DefaultStretch = 4;
  h.DefaultDisplayOrder = 2;
  h.DefaultDesktopStart = true;
  h.DefaultLoop = false;
  h.DefaultMute = true;
  h.DefaultShuffleMelody = false;
  h.DefaultEffectSpeed = 3;
  h.DefaultPlayOneRandom = true;
  h.DefaultExitMouseMove = true;
  h.DefaultExitMouseButton = false;
  h.DefaultExitKeyboard = true;
  h.DefaultExitESC = false;
  h.DefaultDisableTwoMonitors = true;
  h.DefaultHideClock = false;
  h.DefaultHideCalendar = true;
  h.DefaultDisableRSS = false;
  h.DefaultDisableAutoupdate = true;
  return h;
}

// What settingsDefaults() must make of sampleHeader() and kPackageEffects, so these functions have
// to be changed together. Two settings have no counterpart in the header: Effect comes from the
// separate text, and UseCustomPlaylist starts as false.
UserSettings sampleDefaults() {
  UserSettings s;
  s.Seconds = 7;
  s.Stretch = 4;
  s.DisplayOrder = 2;
  s.DesktopStart = true;
  s.Loop = false;
  s.Mute = true;
  s.ShuffleMelody = false;
  s.Effect = kPackageEffects;
  s.EffectSpeed = 3;
  s.PlayOneRandom = true;
  s.ExitMouseMove = true;
  s.ExitMouseButton = false;
  s.ExitKeyboard = true;
  s.ExitESC = false;
  s.UseCustomPlaylist = false;
  s.DisableTwoMonitors = true;
  s.HideClock = false;
  s.HideCalendar = true;
  s.DisableRSS = false;
  s.DisableAutoupdate = true;
  return s;
}

// Every value different from sampleDefaults().
UserSettings sampleChoices() {
  UserSettings s;
  s.Seconds = 30;
  s.Stretch = 5;
  s.DisplayOrder = 1;
  s.DesktopStart = false;
  s.Loop = true;
  s.Mute = false;
  s.ShuffleMelody = true;
  s.Effect = QByteArray("\x01\x03\x78\x80", 4);  // effects 1, 3, 120 and a code above 120
  s.EffectSpeed = 9;
  s.PlayOneRandom = false;
  s.ExitMouseMove = false;
  s.ExitMouseButton = true;
  s.ExitKeyboard = false;
  s.ExitESC = true;
  s.UseCustomPlaylist = true;
  s.DisableTwoMonitors = false;
  s.HideClock = true;
  s.HideCalendar = false;
  s.DisableRSS = true;
  s.DisableAutoupdate = false;
  return s;
}

// Stores sampleChoices() value by value, by name, as the registry holds them.
void storeChoicesByHand(MemorySettingsStore& store) {
  // Has to mirror sampleChoices(), against which the reading tests compare; Booleans go in as 1
  // and 0. The values are spelt out instead of going through writeUserSettings(), so an error
  // shared by reader and writer cannot cancel itself out.
  const QList<std::pair<QString, int32_t>> numbers = {
      {QStringLiteral("Seconds"), 30},          {QStringLiteral("Stretch"), 5},
      {QStringLiteral("DisplayOrder"), 1},      {QStringLiteral("DesktopStart"), 0},
      {QStringLiteral("Loop"), 1},              {QStringLiteral("Mute"), 0},
      {QStringLiteral("ShuffleMelody"), 1},     {QStringLiteral("EffectSpeed"), 9},
      {QStringLiteral("PlayOneRandom"), 0},     {QStringLiteral("ExitMouseMove"), 0},
      {QStringLiteral("ExitMouseButton"), 1},   {QStringLiteral("ExitKeyboard"), 0},
      {QStringLiteral("ExitESC"), 1},           {QStringLiteral("UseCustomPlaylist"), 1},
      {QStringLiteral("DisableTwoMonitors"), 0}, {QStringLiteral("HideClock"), 1},
      {QStringLiteral("HideCalendar"), 0},      {QStringLiteral("DisableRSS"), 1},
      {QStringLiteral("DisableAutoupdate"), 0},
  };
  for (const auto& [name, value] : numbers) store.setInteger(kKey, name, value);
  // The four effect codes as text. Byte 0x80 appears as the euro sign U+20AC, as in Windows-1252;
  // a conversion through Latin-1, which has no euro sign, would lose the fourth effect.
  store.setString(kKey, QStringLiteral("Effect"), QString::fromUtf16(u"\u0001\u0003\u0078\u20AC"));
}

}  // namespace

TEST(UserSettings, NamesAreTheRegistryValuesInTheirOrder) {
  EXPECT_EQ(userSettingNames(), kNamesInOrder);
}

TEST(UserSettings, DefaultsComeFromTheHeaderAndTheEffectText) {
  EXPECT_EQ(settingsDefaults(sampleHeader(), kPackageEffects), sampleDefaults());
}

TEST(UserSettings, WithoutAKeyEverySettingKeepsItsDefault) {
  MemorySettingsStore store;
  // A value under another saver's key, which must not reach the settings of kSaver.
  store.setInteger(QStringLiteral("Software\\Vantorix\\Another Saver"), QStringLiteral("Seconds"), 99);
  {
    // Reading changes the settings in place, so they must hold the defaults beforehand. The
    // returned list has one line for each value that was refused and is empty when there was none.
    UserSettings s = sampleDefaults();
    EXPECT_TRUE(readUserSettings(store, kSaver, s).isEmpty());
    EXPECT_EQ(s, sampleDefaults());
  }
  store.createKey(kKey);  // the key without values
  UserSettings s = sampleDefaults();
  EXPECT_TRUE(readUserSettings(store, kSaver, s).isEmpty());
  EXPECT_EQ(s, sampleDefaults());
}

TEST(UserSettings, StoredValuesOverrideTheDefaults) {
  MemorySettingsStore store;
  storeChoicesByHand(store);
  // Each default differs from the stored choice, so a setting that was not read would be noticed
  // in the comparison below.
  UserSettings s = sampleDefaults();
  const QStringList ignored = readUserSettings(store, kSaver, s);
  EXPECT_TRUE(ignored.isEmpty()) << ignored.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(s, sampleChoices());
}

TEST(UserSettings, OnlyTheStoredValuesChange) {
  MemorySettingsStore store;
  store.setInteger(kKey, QStringLiteral("Seconds"), 12);
  store.setInteger(kKey, QStringLiteral("HideClock"), 1);
  store.setString(kKey, QStringLiteral("Effect"), QString());  // no effect enabled
  UserSettings s = sampleDefaults();
  ASSERT_TRUE(readUserSettings(store, kSaver, s).isEmpty());
  UserSettings expected = sampleDefaults();
  expected.Seconds = 12;
  expected.HideClock = true;
  // The stored text replaces the package's effects although it holds no codes; only a missing
  // value would leave them in place.
  expected.Effect.clear();
  EXPECT_EQ(s, expected);
}

TEST(UserSettings, AnyNonZeroNumberIsTrue) {
  // The comparison is with zero, not with 1, the sign or the lowest bit: 2 has its lowest bit
  // clear and -1 is negative, yet both mean true.
  const std::pair<int32_t, bool> cases[] = {
      {0, false}, {1, true}, {2, true}, {-1, true}, {0x7FFFFFFF, true}, {std::numeric_limits<int32_t>::min(), true}};
  for (const auto& [stored, expected] : cases) {
    MemorySettingsStore store;
    store.setInteger(kKey, QStringLiteral("Mute"), stored);
    UserSettings s = sampleDefaults();
    ASSERT_TRUE(readUserSettings(store, kSaver, s).isEmpty());
    EXPECT_EQ(s.Mute, expected) << stored;
  }
}

// "Stretch" 7 or -1 is used as read; only the configuration box falls back.
TEST(UserSettings, UnknownNumbersAreKeptAsRead) {
  // Reading has no range for "Stretch", unlike "Seconds", "DisplayOrder" and "EffectSpeed", so
  // these codes stay in the settings and give no trace line. The fallback to Fit without a random
  // position happens later, in stretchChoice().
  for (const int32_t code : {7, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    MemorySettingsStore store;
    store.setInteger(kKey, QStringLiteral("Stretch"), code);
    UserSettings s = sampleDefaults();
    ASSERT_TRUE(readUserSettings(store, kSaver, s).isEmpty());
    EXPECT_EQ(s.Stretch, code);
    EXPECT_EQ(stretchChoice(code).size, StretchSize::Fit);
    EXPECT_FALSE(stretchChoice(code).randomPosition);
  }
}

namespace {

// Copies one named field; for the tables below.
using FieldCopy = void (*)(UserSettings& to, const UserSettings& from);
// The member's name, turned into text by #n, doubles as the registry value name, so the two must
// be spelt alike. The lambda captures nothing, which is what lets it convert to a plain FieldCopy
// pointer.
#define SETTING_FIELD(n) std::pair<const char*, FieldCopy>(#n, [](UserSettings& to, const UserSettings& from) { to.n = from.n; })
const std::pair<const char*, FieldCopy> kFieldCopies[] = {
    SETTING_FIELD(Seconds),         SETTING_FIELD(Stretch),         SETTING_FIELD(DisplayOrder),
    SETTING_FIELD(DesktopStart),    SETTING_FIELD(Loop),            SETTING_FIELD(Mute),
    SETTING_FIELD(ShuffleMelody),   SETTING_FIELD(Effect),          SETTING_FIELD(EffectSpeed),
    SETTING_FIELD(PlayOneRandom),   SETTING_FIELD(ExitMouseMove),   SETTING_FIELD(ExitMouseButton),
    SETTING_FIELD(ExitKeyboard),    SETTING_FIELD(ExitESC),         SETTING_FIELD(UseCustomPlaylist),
    SETTING_FIELD(DisableTwoMonitors), SETTING_FIELD(HideClock),    SETTING_FIELD(HideCalendar),
    SETTING_FIELD(DisableRSS),      SETTING_FIELD(DisableAutoupdate),
};
#undef SETTING_FIELD
// One entry for each of the twenty names in kNamesInOrder. A setting left out of this table would
// not have its damaged values tested.
static_assert(std::size(kFieldCopies) == 20);

}  // namespace

// A damaged value never stops the show: it keeps its default, every other
// value still applies, and the trace gets one line naming it.
TEST(UserSettings, AWrongTypeKeepsTheDefaultAndTheOthersApply) {
  for (const auto& [fieldName, copyField] : kFieldCopies) {
    const QString name = QLatin1String(fieldName);
    // "Effect" is the one setting held as text, so a number is its wrong type; for the others it
    // is text. Even the text "1", which could be parsed as a number, must be refused.
    const bool isText = name == QLatin1String("Effect");
    const SettingsValue wrongValues[] = {
        isText ? SettingsValue::fromInteger(1) : SettingsValue::fromString(QStringLiteral("1")),
        SettingsValue{},  // a kind of value this system never writes
    };
    for (const SettingsValue& wrong : wrongValues) {
      MemorySettingsStore store;
      storeChoicesByHand(store);
      // Replaces the good value stored just before, so exactly one of the twenty is damaged.
      store.setValue(kKey, name, wrong);

      UserSettings kept = sampleDefaults();
      const QStringList ignored = readUserSettings(store, kSaver, kept);
      UserSettings expected = sampleChoices();
      // Only the damaged field goes back to its default. With "Loop" damaged, for example, the
      // expected settings are sampleChoices() with Loop false instead of true.
      copyField(expected, sampleDefaults());
      EXPECT_EQ(kept, expected) << fieldName;
      ASSERT_EQ(ignored.size(), 1) << fieldName;
      // Only the start and the end are compared here, because the middle depends on the kind of
      // value found. The complete wording is checked after the loop.
      EXPECT_TRUE(ignored[0].startsWith(QStringLiteral("Settings: \"") + name + QStringLiteral("\" holds ")))
          << ignored[0].toStdString();
      EXPECT_TRUE(ignored[0].endsWith(QStringLiteral("; the package default stands"))) << ignored[0].toStdString();
      EXPECT_FALSE(ignored[0].contains(QLatin1Char('\n')));
    }
  }
  // The complete lines for both mix-ups, text for a number and a number for text.
  MemorySettingsStore store;
  store.setValue(kKey, QStringLiteral("Seconds"), SettingsValue::fromString(QStringLiteral("abc")));
  store.setValue(kKey, QStringLiteral("Effect"), SettingsValue::fromInteger(3));
  UserSettings s = sampleDefaults();
  EXPECT_EQ(readUserSettings(store, kSaver, s),
            (QStringList{QStringLiteral("Settings: \"Seconds\" holds text, not a number; the package default stands"),
                         QStringLiteral("Settings: \"Effect\" holds a number, not text; the package default stands")}));
  EXPECT_EQ(s, sampleDefaults());
}

// The numbers with a range take only what the configuration box can store:
// a slide of 0 s, an interval past the timer's reach, an order or a speed
// the show does not know keep the package's default.
TEST(UserSettings, NumbersOutsideTheirRangeKeepTheDefault) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* name;
    // A pointer to member lets one loop check three different fields, through s.*field.
    int32_t UserSettings::*field;
    // The range in the words of the trace line.
    const char* range;
    int32_t stored;
    bool taken;  // read as stored; else the default stands
  };
  using U = UserSettings;
  // Each range is tried at both ends and one step outside them: for "Seconds", 1 and 1000 are
  // taken while 0 and 1001 are refused. The row with 2147484 gives 2147484000 when multiplied by
  // 1000, which is 353 more than an int32_t can hold.
  const Case cases[] = {
      {"Seconds", &U::Seconds, "1 to 1000", 1, true},
      {"Seconds", &U::Seconds, "1 to 1000", 1000, true},
      {"Seconds", &U::Seconds, "1 to 1000", 0, false},
      {"Seconds", &U::Seconds, "1 to 1000", -5, false},
      {"Seconds", &U::Seconds, "1 to 1000", 1001, false},
      {"Seconds", &U::Seconds, "1 to 1000", 2147484, false},  // × 1000 overflows
      {"Seconds", &U::Seconds, "1 to 1000", kMin, false},
      {"Seconds", &U::Seconds, "1 to 1000", kMax, false},
      {"DisplayOrder", &U::DisplayOrder, "0 to 2", 0, true},
      {"DisplayOrder", &U::DisplayOrder, "0 to 2", 2, true},
      {"DisplayOrder", &U::DisplayOrder, "0 to 2", -1, false},
      {"DisplayOrder", &U::DisplayOrder, "0 to 2", 3, false},
      {"EffectSpeed", &U::EffectSpeed, "1 to 10", 1, true},
      {"EffectSpeed", &U::EffectSpeed, "1 to 10", 10, true},
      {"EffectSpeed", &U::EffectSpeed, "1 to 10", 0, false},
      {"EffectSpeed", &U::EffectSpeed, "1 to 10", 11, false},
      {"EffectSpeed", &U::EffectSpeed, "1 to 10", 99, false},
      {"EffectSpeed", &U::EffectSpeed, "1 to 10", kMin, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.stored));
    const QString name = QLatin1String(c.name);
    MemorySettingsStore store;
    storeChoicesByHand(store);
    store.setInteger(kKey, name, c.stored);
    UserSettings s = sampleDefaults();
    const QStringList ignored = readUserSettings(store, kSaver, s);

    UserSettings expected = sampleChoices();
    // A refused number gives the package's default, not the nearest bound: "Seconds" 1001 ends as
    // 7, not as 1000. The other nineteen values keep what was stored.
    expected.*c.field = c.taken ? c.stored : sampleDefaults().*c.field;
    EXPECT_EQ(s, expected);
    if (c.taken) {
      EXPECT_TRUE(ignored.isEmpty());
    } else {
      // The line quotes the number as stored together with the range, for example: "Seconds" holds
      // 1001, outside 1 to 1000.
      EXPECT_EQ(ignored, QStringList{QStringLiteral("Settings: \"%1\" holds %2, outside %3; the package default stands")
                                         .arg(name)
                                         .arg(c.stored)
                                         .arg(QLatin1String(c.range))});
    }
  }
}

// Each damaged value is traced on its own; the good ones between them apply.
TEST(UserSettings, SeveralDamagedValuesGiveOneLineEach) {
  MemorySettingsStore store;
  storeChoicesByHand(store);
  store.setInteger(kKey, QStringLiteral("Seconds"), 0);
  // Words are not interpreted as Booleans: "yes" counts as a wrong type. Its line joins those of
  // the two numbers outside their range in one list.
  store.setValue(kKey, QStringLiteral("Loop"), SettingsValue::fromString(QStringLiteral("yes")));
  store.setInteger(kKey, QStringLiteral("EffectSpeed"), 99);
  UserSettings s = sampleDefaults();
  const QStringList ignored = readUserSettings(store, kSaver, s);
  // The lines come in the order of kNamesInOrder. The count is asserted first because the entries
  // are indexed below.
  ASSERT_EQ(ignored.size(), 3);
  EXPECT_TRUE(ignored[0].startsWith(QStringLiteral("Settings: \"Seconds\"")));
  EXPECT_TRUE(ignored[1].startsWith(QStringLiteral("Settings: \"Loop\"")));
  EXPECT_TRUE(ignored[2].startsWith(QStringLiteral("Settings: \"EffectSpeed\"")));
  UserSettings expected = sampleChoices();
  expected.Seconds = sampleDefaults().Seconds;
  expected.Loop = sampleDefaults().Loop;
  expected.EffectSpeed = sampleDefaults().EffectSpeed;
  EXPECT_EQ(s, expected);
}

TEST(UserSettings, WritingStoresAllTwentyInOrderThenFlushes) {
  MemorySettingsStore store;
  QString error;
  ASSERT_TRUE(writeUserSettings(store, kSaver, sampleChoices(), &error)) << error.toStdString();
  EXPECT_TRUE(store.keyExists(kKey));
  QStringList written;
  // writes() lists the stored values in the order of the calls, so a missing, repeated or
  // misplaced value makes the comparison with kNamesInOrder fail.
  for (const auto& w : store.writes()) {
    EXPECT_EQ(w.key, kKey);
    written << w.name;
  }
  EXPECT_EQ(written, kNamesInOrder);
  // There must be one flush, and it must come last: the count at the flush is 20 only if every
  // value was already stored. A value set after it would not be covered by the success that the
  // flush reports.
  EXPECT_EQ(store.flushCount(), 1);
  EXPECT_EQ(store.writesAtLastFlush(), 20u);

  for (const QString& name : kNamesInOrder) {
    const auto v = store.value(kKey, name);
    // An absent value ends the test here. The lines after the loop dereference value() without a
    // check and rely on this.
    ASSERT_TRUE(v) << name.toStdString();
    const auto type = name == QLatin1String("Effect") ? SettingsValue::Type::String : SettingsValue::Type::Integer;
    EXPECT_EQ(v->type, type) << name.toStdString();
  }
  EXPECT_EQ(store.value(kKey, QStringLiteral("Loop"))->integer, 1);        // Booleans as 1 and 0
  EXPECT_EQ(store.value(kKey, QStringLiteral("DesktopStart"))->integer, 0);
  EXPECT_EQ(store.value(kKey, QStringLiteral("Seconds"))->integer, 30);
  // The reverse of the reading: byte 0x80 has to be written as U+20AC.
  EXPECT_EQ(store.value(kKey, QStringLiteral("Effect"))->text, QString::fromUtf16(u"\u0001\u0003\u0078\u20AC"));
}

TEST(UserSettings, AFailedWriteIsReported) {
  MemorySettingsStore store;
  // The store fails only when flushed, after the values were set. writeUserSettings() therefore
  // has to pass on the result and the message of the flush; without that, unsaved settings would
  // be reported as saved.
  store.failFlushWith(QStringLiteral("disk full"));
  QString error;
  EXPECT_FALSE(writeUserSettings(store, kSaver, sampleChoices(), &error));
  EXPECT_EQ(error, QStringLiteral("disk full"));
}

TEST(UserSettings, WrittenSettingsReadBackFromTheSettingsFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.ini"));
  {
    QSettingsStore store(QSettingsStore::Backend::TaggedFile, path);
    // The inner scope ends this store before a second one opens the same path, so the reading
    // works with a store object of its own. The error argument may be left out.
    ASSERT_TRUE(writeUserSettings(store, kSaver, sampleChoices()));
  }
  QSettingsStore store(QSettingsStore::Backend::TaggedFile, path);
  UserSettings s = sampleDefaults();
  // The file has to preserve the type of each value as well as its content: a number that came
  // back as text would be refused and listed in ignored.
  const QStringList ignored = readUserSettings(store, kSaver, s);
  EXPECT_TRUE(ignored.isEmpty()) << ignored.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(s, sampleChoices());
}

TEST(UserSettings, EffectiveValuesReplaceTheHeaderDefaults) {
  PackageHeader header = sampleHeader();
  QByteArray effects = kPackageEffects;
  // The encoded header is compared instead of single fields, so a change to a field that belongs
  // to no setting would be noticed too.
  const QByteArray before = encodeHeader(header);
  applyEffectiveSettings(settingsDefaults(header, effects), header, effects);
  EXPECT_EQ(encodeHeader(header), before);  // the defaults as effective values change nothing

  applyEffectiveSettings(sampleChoices(), header, effects);
  EXPECT_EQ(effects, sampleChoices().Effect);
  // The way through the header loses UseCustomPlaylist: it goes in as true, and settingsDefaults()
  // gives false.
  UserSettings roundTrip = sampleChoices();
  roundTrip.UseCustomPlaylist = false;  // held by the configuration box only
  EXPECT_EQ(settingsDefaults(header, effects), roundTrip);

  // UseCustomPlaylist touches no header byte.
  UserSettings other = sampleChoices();
  other.UseCustomPlaylist = false;
  PackageHeader second = sampleHeader();
  QByteArray secondEffects;
  applyEffectiveSettings(other, second, secondEffects);
  // The first header took the defaults and then the choices, the second only the choices with
  // UseCustomPlaylist off. Equal bytes show that neither the earlier values nor that flag leave a
  // trace.
  EXPECT_EQ(encodeHeader(second), encodeHeader(header));
}

TEST(UserSettings, PresentationOverridesOnlyTheExitSettings) {
  UserSettings s = sampleDefaults();
  // All four exit settings start as the opposite of what is expected below, so the override has to
  // change each of them. ExitMouseButton is already false in the sample defaults and would
  // otherwise prove nothing.
  s.ExitMouseMove = true;
  s.ExitMouseButton = true;
  s.ExitKeyboard = true;
  s.ExitESC = false;
  applyPresentationExitOverride(s);
  UserSettings expected = sampleDefaults();
  expected.ExitMouseMove = false;
  expected.ExitMouseButton = false;
  expected.ExitKeyboard = false;
  expected.ExitESC = true;
  EXPECT_EQ(s, expected);
}

TEST(StretchCode, SizePlusPositionOnlyWhereThereIsAPosition) {
  struct Case {
    StretchSize size;
    bool random;
    int32_t code;
  };
  // Unchanged and OnlyIfTooBig have a position, so a random one adds 1 to their code: 2 becomes 3,
  // and 4 becomes 5. The other three sizes ignore the flag, as with Fill, which is 6 either way.
  const Case cases[] = {
      {StretchSize::Fit, false, 0},          {StretchSize::Fit, true, 0},
      {StretchSize::Stretch, false, 1},      {StretchSize::Stretch, true, 1},
      {StretchSize::Unchanged, false, 2},    {StretchSize::Unchanged, true, 3},
      {StretchSize::OnlyIfTooBig, false, 4}, {StretchSize::OnlyIfTooBig, true, 5},
      {StretchSize::Fill, false, 6},         {StretchSize::Fill, true, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stretchCode(c.size, c.random), c.code) << int(c.size) << c.random;
  }
  // Each code from 0 to 6 survives decoding and encoding. The opposite way can lose the flag: Fit
  // with a random position encodes to 0, which decodes to Fit without one.
  for (int32_t code = 0; code <= 6; ++code) {
    const StretchChoice choice = stretchChoice(code);
    EXPECT_EQ(stretchCode(choice.size, choice.randomPosition), code);
  }
}

// "Do not change size" with random position, then "resize to fit": 0, not 1.
TEST(StretchCode, ChangingToFitDropsTheRandomPosition) {
  StretchChoice choice = stretchChoice(3);
  ASSERT_EQ(choice.size, StretchSize::Unchanged);
  ASSERT_TRUE(choice.randomPosition);
  // The flag is still true after this, so stretchCode() itself has to ignore it. Adding 1 for it
  // would give 1, the code of Stretch.
  choice.size = StretchSize::Fit;
  EXPECT_EQ(stretchCode(choice.size, choice.randomPosition), 0);
}

namespace {

const QString kUpdates = QStringLiteral("Software\\Vantorix\\My Saver\\Updates");

// Stands in for one saver's downloads: store_ holds the numbered values, files_ the paths that
// count as existing, and package_ receives the items. addEntry() fills the first two, read()
// passes all three to readDownloadedItems(), and externalFiles() shows what arrived. GoogleTest
// builds a new fixture for each test, but a loop inside a test has to reset the members itself.
class DownloadedItems : public ::testing::Test {
 protected:
  // One complete entry with plain caption settings.
  void addEntry(int n, bool active, const QString& file) {
    // The entry's number is appended to each value name, so entry 0 has "url0", "active0" and so
    // on.
    const QString s = QString::number(n);
    auto text = [&](const char* name, const QString& value) {
      store_.setString(kUpdates, QLatin1String(name) + s, value);
    };
    // Flags are stored as integers 1 and 0, whereas sizes and coordinates such as "labelx" are
    // stored as text.
    auto flag = [&](const char* name, bool value) { store_.setInteger(kUpdates, QLatin1String(name) + s, value); };
    text("url", QStringLiteral("http://example.com/") + s);
    flag("active", active);
    // The part after the last slash: "/data/My Saver/item0.png" gives "item0.png".
    text("fname", file.section(QLatin1Char('/'), -1));
    text("fullfname", file);
    text("caption", QStringLiteral("Caption ") + s);
    text("labelposition", QStringLiteral("top-right"));
    text("fontcolor", QStringLiteral("#FF0000"));
    text("labelx", QStringLiteral("30"));
    text("labely", QStringLiteral("40"));
    text("labelbg", QStringLiteral("#00FF00"));
    flag("labeltransparent", true);
    flag("labelantialiased", false);
    flag("labelshadow", true);
    text("fontname", QStringLiteral("Verdana"));
    text("fontsize", QStringLiteral("14"));
    flag("fontitalic", false);
    flag("fontbold", true);
    text("imagesize", QStringLiteral("fitbig"));
    text("imagepos", QStringLiteral("random"));
    // Makes the file exist for read(); a test can take it out again to imitate a deleted download.
    files_.insert(file);
  }

  // Returns the number of items added. Whether a file exists is answered from files_, so no test
  // needs real files on disk.
  int read(QString* reason = nullptr) {
    return readDownloadedItems(
        store_, kSaver, [this](const QString& path) { return files_.contains(path); }, package_, reason);
  }

  QStringList externalFiles() const {
    QStringList files;
    for (const auto& extra : package_.extraItems) files << extra.ExternalFile;
    return files;
  }

  static QString file(int n) { return QStringLiteral("/data/My Saver/item%1.png").arg(n); }

  MemorySettingsStore store_;
  QSet<QString> files_;
  SaverPackage package_;
};

}  // namespace

TEST_F(DownloadedItems, AnEntryBecomesAnItemWithItsSettings) {
  // The package starts with three items of its own. items, extraItems and header.ItemCount have to
  // grow together, so the download lands at index 3 of both lists and the count becomes 4.
  package_.items.resize(3);
  package_.extraItems.resize(3);
  package_.header.ItemCount = 3;
  addEntry(0, true, file(0));
  EXPECT_EQ(read(), 1);
  ASSERT_EQ(package_.items.size(), 4u);
  EXPECT_EQ(package_.header.ItemCount, 4);
  EXPECT_EQ(package_.extraItems[3].ExternalFile, file(0));
  const TSaverItem& item = package_.items[3];
  EXPECT_EQ(item.Ext, QByteArray(".png"));
  EXPECT_EQ(item.Caption, QByteArray("Caption 0"));
  EXPECT_EQ(item.LabelPosition, 1);
  // The text is written as #RRGGBB, but the number has red in its lowest byte: "#FF0000" becomes
  // 0x0000FF. The green background looks the same in both orders.
  EXPECT_EQ(item.FontColor, 0x0000FF);
  EXPECT_EQ(item.LabelBackColor, 0x00FF00);
  EXPECT_EQ(item.LabelX, 30);
  EXPECT_EQ(item.LabelY, 40);
  EXPECT_EQ(item.LabelTransparent, 1);
  EXPECT_EQ(item.LabelAntialiased, 0);
  EXPECT_EQ(item.LabelShadow, 1);
  EXPECT_EQ(item.FontName, QByteArray("Verdana"));
  EXPECT_EQ(item.FontSize, 14);
  // Bold without italic.
  EXPECT_EQ(item.FontStyle, 2);
  // "fitbig" with "random" gives the same 5 as stretchCode() for OnlyIfTooBig with a random
  // position.
  EXPECT_EQ(item.SizeMode, 5);
}

TEST_F(DownloadedItems, EntriesAreContiguous) {
  addEntry(0, true, file(0));
  addEntry(1, true, file(1));
  addEntry(3, true, file(3));  // no entry 2: entry 3 is never reached
  EXPECT_EQ(read(), 2);
  EXPECT_EQ(externalFiles(), (QStringList{file(0), file(1)}));
}

TEST_F(DownloadedItems, InactiveEntriesAndMissingFilesAreSkipped) {
  addEntry(0, true, file(0));
  // An entry that is skipped still holds its place in the numbering, so entry 3 is reached. Only a
  // gap in the numbers ends the reading.
  addEntry(1, false, file(1));
  addEntry(2, true, file(2));
  files_.remove(file(2));  // deleted since the download
  addEntry(3, true, file(3));
  EXPECT_EQ(read(), 2);
  EXPECT_EQ(externalFiles(), (QStringList{file(0), file(3)}));
}

// An inactive entry is not read further: it needs nothing but "url" and "active".
TEST_F(DownloadedItems, AnInactiveEntryNeedsNoOtherValues) {
  store_.setString(kUpdates, QStringLiteral("url0"), QStringLiteral("http://example.com/0"));
  store_.setInteger(kUpdates, QStringLiteral("active0"), 0);
  addEntry(1, true, file(1));
  EXPECT_EQ(read(), 1);
  EXPECT_EQ(externalFiles(), QStringList{file(1)});
}

TEST_F(DownloadedItems, ABrokenEntryIsSkippedAndTheReadingGoesOn) {
  struct Case {
    const char* name;  // the value of entry 1 that is damaged
    bool remove;       // removed, or stored with the wrong type
  };
  // "active" appears here only with a wrong type, which skips the entry. Removing it ends the list
  // instead, as AMissingUrlOrActiveEndsTheEntries checks.
  const Case cases[] = {
      {"fontsize", true},   {"imagepos", true},      {"caption", true},  {"fullfname", true},
      {"caption", false},   {"labelshadow", false},  {"active", false},  {"fontbold", false},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so the damage and the items of the previous case have to go.
    // files_ may stay, since the same paths are inserted again.
    store_ = MemorySettingsStore();
    package_ = SaverPackage();
    for (int n = 0; n < 3; ++n) addEntry(n, true, file(n));
    const QString name = QLatin1String(c.name) + QLatin1Char('1');
    if (c.remove) {
      store_.deleteValue(kUpdates, name);
    } else {
      const auto v = store_.value(kUpdates, name);
      ASSERT_TRUE(v);
      // Swaps the type, text for a number or a number for text, whichever the value had.
      store_.setValue(kUpdates, name,
                      v->type == SettingsValue::Type::String ? SettingsValue::fromInteger(1)
                                                               : SettingsValue::fromString(QStringLiteral("1")));
    }
    QString reason;
    EXPECT_EQ(read(&reason), 2) << c.name << c.remove;
    EXPECT_EQ(externalFiles(), QStringList({file(0), file(2)})) << c.name;
    // A reason is given although two items were added, so it does not mean that the reading
    // failed. It names the value with its number, such as "fontsize1".
    EXPECT_TRUE(reason.contains(name)) << reason.toStdString();
  }
}

TEST_F(DownloadedItems, AMissingUrlOrActiveEndsTheEntries) {
  for (const char* missing : {"url", "active"}) {
    store_ = MemorySettingsStore();
    package_ = SaverPackage();
    addEntry(0, true, file(0));
    addEntry(1, true, file(1));
    addEntry(2, true, file(2));
    // Entry 1 loses the value that marks it as present. Entry 0 is still added, while the complete
    // entry 2 is not reached.
    store_.deleteValue(kUpdates, QLatin1String(missing) + QLatin1Char('1'));
    QString reason;
    EXPECT_EQ(read(&reason), 1) << missing;
    EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();  // the normal end, not an error
  }
}

TEST_F(DownloadedItems, NoUpdatesKeyAddsNothing) {
  // The saver's own key exists with a setting in it; only its "Updates" key is absent.
  store_.setInteger(kKey, QStringLiteral("Seconds"), 5);
  EXPECT_EQ(read(), 0);
  EXPECT_TRUE(package_.items.empty());
  EXPECT_EQ(package_.header.ItemCount, 0);
}

// The saver name is the same safe key as for the settings.
TEST_F(DownloadedItems, AHostileSaverNameReadsItsOwnKeyOnly) {
  addEntry(0, true, file(0));  // under "My Saver"
  // The file check accepts every path, so a result of 0 can only mean that neither name led to the
  // entry stored under "My Saver".
  EXPECT_EQ(readDownloadedItems(
                store_, QStringLiteral("..\\My Saver"), [](const QString&) { return true; }, package_),
            0);
  EXPECT_EQ(readDownloadedItems(
                store_, QStringLiteral("My Saver\\Updates\\.."), [](const QString&) { return true; }, package_),
            0);
}
