/*
 * Checks `shell::ReadData`, which reads a saver's package, applies the user's stored settings over
 * the header's defaults and fills `SaverData`. `SetUp` prepares a package with two items; a test
 * then changes `builder_`, `store_` or `existing_` and calls `read`, which writes the saver file,
 * fills the environment and runs ReadData. Changes therefore have to come before `read`, and they
 * stay in force for later reads in the same test. The tests cover the running modes and the
 * configuration box, unreadable files, damaged settings, the screen count, presentations, random
 * music and downloaded items.
 */
#include "read_data.h"

#include "memory_settings_store.h"
#include "saver_file_fixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using package::MemorySettingsStore;
using package::SettingsValue;

// ReadData looks for this saver's settings under this key, so the tests must store theirs here to
// have an effect. The last part is the saver name that `SetUp` puts into the package.
const QString kKey = QStringLiteral("Software\\Vantorix\\Holiday");

class ReadDataTest : public SaverFileFixture {
 protected:
  void SetUp() override {
    SaverFileFixture::SetUp();
    builder_.header.BackColor = 0x00FF0000;
    builder_.header.DefaultSeconds = 5;
    // These four exit defaults are the exact opposite of what a presentation forces, so the
    // presentation test sees each of them flip.
    builder_.header.DefaultExitMouseMove = true;
    builder_.header.DefaultExitMouseButton = true;
    builder_.header.DefaultExitKeyboard = true;
    builder_.header.DefaultExitESC = false;
    builder_.texts[package::kSaverNameText] = "Holiday";
    builder_.texts[package::kEffectSetText] = QByteArray("\x01\x02\x03");
    builder_.items.push_back(item("first", ".jpg", false));
    builder_.items.push_back(item("second picture", ".png", true));
  }

  // Reads with the running modes' options unless changed by `adjust`.
  bool read(bool bannerOption, const std::function<void(shell::ReadDataEnvironment&)>& adjust = {}) {
    // The file is written anew on each call, so a change to `builder_` between two reads takes
    // effect.
    environment_.executablePath = writeSaver(builder_);
    // True stands for the configuration box, false for the running modes.
    environment_.bannerOption = bannerOption;
    environment_.monitorCount = 1;
    environment_.store = &store_;
    environment_.random = &random_;
    // The disk is not asked: a path exists if the test has put it into `existing_`.
    environment_.fileExists = [this](const QString& path) { return existing_.count(path) > 0; };
    // Runs last, so a test can replace any value set above, the path of the saver file included.
    if (adjust) adjust(environment_);
    return shell::ReadData(environment_, data_);
  }

  package::PackageBuilder builder_;
  MemorySettingsStore store_;
  // The fixed seed makes runs repeatable; the random track test seeds it again before each read.
  platform::Random random_{77};
  std::set<QString> existing_;
  shell::ReadDataEnvironment environment_;
  // Kept across reads in one test, so a second read also shows that results of the first are
  // replaced.
  shell::SaverData data_;
};

TEST_F(ReadDataTest, RunningModesReadEverythingAndTakeTheSaverName) {
  ASSERT_TRUE(read(false)) << data_.failure.toStdString();
  EXPECT_EQ(data_.applicationTitle, QStringLiteral("Holiday"));
  ASSERT_EQ(data_.package.items.size(), 2u);
  EXPECT_EQ(data_.package.extraItems.size(), 2u);
  EXPECT_EQ(data_.package.items[1].Ext, QByteArray(".png"));
  EXPECT_EQ(data_.windowColor, 0x00FF0000);
  EXPECT_EQ(data_.currentItem, 0);
  EXPECT_EQ(data_.currentTrack, 0);
  EXPECT_EQ(data_.package.header.FileSizeSlot, QFileInfo(environment_.executablePath).size());
}

TEST_F(ReadDataTest, ConfigurationBoxReadsTextsButNoRecords) {
  ASSERT_TRUE(read(true)) << data_.failure.toStdString();
  EXPECT_EQ(data_.applicationTitle, QStringLiteral("Holiday"));
  EXPECT_TRUE(data_.package.items.empty());
  // The count comes from the header and stays 2 even though the records themselves were not read.
  EXPECT_EQ(data_.package.header.ItemCount, 2);
}

struct FailureCase {
  const char* name;
  bool bannerOption;
  std::function<QString(SaverFileFixture&, QTemporaryDir&)> saverFile;  // empty result: the builder's package
  std::function<void(MemorySettingsStore&)> settings;
};

// ReadDataTest is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ReadDataFailureTest : public ReadDataTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReadDataFailureTest, FailsUnderTheDefaultTitle) {
  const FailureCase& c = GetParam();
  if (c.settings) c.settings(store_);
  const bool ok = read(c.bannerOption, [&](shell::ReadDataEnvironment& environment) {
    if (c.saverFile) {
      const QString path = c.saverFile(*this, dir_);
      // `read` has written the good package by now; pointing the path elsewhere makes ReadData
      // open the bad file in its place.
      if (!path.isEmpty()) environment.executablePath = path;
    }
  });
  EXPECT_FALSE(ok);
  // The package's own name, "Holiday", must not appear when the read fails.
  EXPECT_EQ(data_.applicationTitle, QStringLiteral("Screen Saver"));
  EXPECT_FALSE(data_.failure.isEmpty());
}

QString runtimeOnly(SaverFileFixture&, QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("plain.scr"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(QByteArray(4096, 'x'));  // long enough for a trailer, without the signature
  return path;
}

// Opening for writing creates the file, so it exists with a length of 0, unlike the missing file
// below.
QString emptyFile(SaverFileFixture&, QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("empty.scr"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  return path;
}

QString missingFile(SaverFileFixture&, QTemporaryDir& dir) { return dir.filePath(QStringLiteral("gone.scr")); }

// The text "9" would make a valid number, but a string stored where an integer belongs counts as
// damaged and is not converted.
void secondsAsText(MemorySettingsStore& store) {
  store.setValue(kKey, QStringLiteral("Seconds"), SettingsValue::fromString(QStringLiteral("9")));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ReadDataFailureTest,
    ::testing::Values(FailureCase{"NoPackageRunning", false, runtimeOnly, {}},
                      FailureCase{"NoPackageConfigBox", true, runtimeOnly, {}},
                      FailureCase{"EmptyFile", false, emptyFile, {}},
                      FailureCase{"MissingFile", false, missingFile, {}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A damaged value no longer ends the start-up: in every mode it keeps the
// package default, is traced in one line, and the other values still apply.
TEST_F(ReadDataTest, ADamagedSettingKeepsItsDefaultInEveryMode) {
  // These defaults differ from the 7 and 2 stored below, so each result shows whether the default
  // or the stored value won.
  builder_.header.DefaultEffectSpeed = 4;
  builder_.header.DefaultDisplayOrder = 1;
  struct Case {
    const char* what;
    std::function<void(MemorySettingsStore&)> damage;
    int seconds;
    int effectSpeed;
    int displayOrder;
    int lines;
  };
  // In the second case both damaged values fall back, seconds to 5 and speed to 4, while the
  // stored order 2 still applies; that makes two trace lines. In the third, 3000000 seconds are
  // 3000000000 ms, more than a signed 32-bit count of milliseconds can hold, and order 3 falls
  // back to 1.
  const Case cases[] = {
      {"seconds as text", secondsAsText, 5, 7, 2, 1},
      {"seconds 0, speed 99",
       [](MemorySettingsStore& store) {
         store.setInteger(kKey, QStringLiteral("Seconds"), 0);
         store.setInteger(kKey, QStringLiteral("EffectSpeed"), 99);
       },
       5, 4, 2, 2},
      {"seconds past the timer, order 3",
       [](MemorySettingsStore& store) {
         store.setInteger(kKey, QStringLiteral("Seconds"), 3000000);
         store.setInteger(kKey, QStringLiteral("DisplayOrder"), 3);
       },
       5, 7, 1, 2},
  };
  for (const bool bannerOption : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (bannerOption ? " (configuration box)" : " (running)"));
      // A fresh store in each round keeps the damage of one case out of the next. The good values
      // go in first, so that `damage` can overwrite some of them.
      store_ = MemorySettingsStore();
      store_.setInteger(kKey, QStringLiteral("EffectSpeed"), 7);
      store_.setInteger(kKey, QStringLiteral("DisplayOrder"), 2);
      store_.setInteger(kKey, QStringLiteral("Loop"), 1);
      c.damage(store_);
      ASSERT_TRUE(read(bannerOption)) << data_.failure.toStdString();
      EXPECT_EQ(data_.applicationTitle, QStringLiteral("Holiday"));
      EXPECT_EQ(data_.settings.Seconds, c.seconds);
      EXPECT_EQ(data_.settings.EffectSpeed, c.effectSpeed);
      EXPECT_EQ(data_.settings.DisplayOrder, c.displayOrder);
      EXPECT_TRUE(data_.settings.Loop);
      EXPECT_EQ(data_.package.header.DefaultSeconds, c.seconds) << "the effective value is the default";
      EXPECT_EQ(data_.ignoredSettings.size(), c.lines);
      for (const QString& line : data_.ignoredSettings) {
        EXPECT_TRUE(line.endsWith(QStringLiteral("; the package default stands"))) << line.toStdString();
      }
      // Damaged settings do not change what is read: the items are missing just in the
      // configuration box.
      EXPECT_EQ(data_.package.items.empty(), bannerOption);
    }
  }
}

TEST_F(ReadDataTest, UserSettingsReplaceTheDefaultsInTheHeader) {
  store_.setValue(kKey, QStringLiteral("Seconds"), SettingsValue::fromInteger(12));
  store_.setValue(kKey, QStringLiteral("Effect"), SettingsValue::fromString(QStringLiteral("\x05")));
  ASSERT_TRUE(read(false)) << data_.failure.toStdString();
  EXPECT_EQ(data_.settings.Seconds, 12);
  // The header's default is overwritten with the user's value, so code that reads the header gets
  // the effective setting.
  EXPECT_EQ(data_.package.header.DefaultSeconds, 12);
  // The stored effect set replaces the package's three bytes as a whole; nothing is merged.
  EXPECT_EQ(data_.package.texts[package::kEffectSetText], QByteArray("\x05"));
}

struct ScreenCase {
  int monitors;
  bool disableTwoMonitors;
  int screens;
};

class ScreenCountTest : public ReadDataTest, public ::testing::WithParamInterface<ScreenCase> {};

// The count is held between 1 and 5: 7 monitors give 5 screens and 0 gives 1. With further
// monitors turned off the result is 1, even for 9.
TEST_P(ScreenCountTest, UsesUpToFiveMonitorsUnlessTurnedOff) {
  const ScreenCase c = GetParam();
  store_.setValue(kKey, QStringLiteral("DisableTwoMonitors"), SettingsValue::fromInteger(c.disableTwoMonitors ? 1 : 0));
  ASSERT_TRUE(read(false, [&](shell::ReadDataEnvironment& environment) { environment.monitorCount = c.monitors; }));
  EXPECT_EQ(data_.screenCount, c.screens);
  // The function called directly must agree with what ReadData stored.
  EXPECT_EQ(shell::screenCountFor(c.monitors, c.disableTwoMonitors), c.screens);
}

INSTANTIATE_TEST_SUITE_P(Monitors, ScreenCountTest,
                         ::testing::Values(ScreenCase{1, false, 1}, ScreenCase{2, false, 2}, ScreenCase{5, false, 5},
                                           ScreenCase{7, false, 5}, ScreenCase{0, false, 1}, ScreenCase{3, true, 1},
                                           ScreenCase{9, true, 1}));

TEST_F(ReadDataTest, TheHeadersDefaultCanTurnFurtherMonitorsOff) {
  // Nothing is stored for this setting, so the header's default decides and three monitors give
  // one screen.
  builder_.header.DefaultDisableTwoMonitors = true;
  ASSERT_TRUE(read(false, [](shell::ReadDataEnvironment& environment) { environment.monitorCount = 3; }));
  EXPECT_EQ(data_.screenCount, 1);
}

TEST_F(ReadDataTest, PresentationOverridesTheExitSettingsForTheRun) {
  for (bool presentation : {false, true}) {
    // The environment keeps its values between reads, so the flag is set on both passes.
    ASSERT_TRUE(read(false, [&](shell::ReadDataEnvironment& environment) { environment.isPresentation = presentation; }));
    EXPECT_EQ(data_.settings.ExitMouseMove, !presentation);
    EXPECT_EQ(data_.settings.ExitMouseButton, !presentation);
    EXPECT_EQ(data_.settings.ExitKeyboard, !presentation);
    EXPECT_EQ(data_.settings.ExitESC, presentation);
    EXPECT_EQ(data_.package.header.DefaultExitESC, presentation);
  }
  // The override reaches the settings and the header in memory, but nothing is written to the
  // store.
  EXPECT_TRUE(store_.writes().empty()) << "the override is for this run only";
}

TEST_F(ReadDataTest, PlayOneRandomKeepsOneTrackInPlaceOfTheFirst) {
  // The extensions differ, so the Ext of the one track left tells which was chosen.
  for (const char* ext : {".mp3", ".wav", ".wma"}) builder_.music.push_back(item(QByteArray("track ") + ext, ext, false));
  store_.setValue(kKey, QStringLiteral("PlayOneRandom"), SettingsValue::fromInteger(1));
  std::set<QByteArray> chosen;
  // Forty fixed seeds give the choice room to reach all three tracks, with the same outcome on
  // each run.
  for (uint32_t seed = 0; seed < 40; ++seed) {
    random_.seed(seed);
    ASSERT_TRUE(read(false));
    ASSERT_EQ(data_.package.music.size(), 1u);
    chosen.insert(data_.package.music[0].Ext);
  }
  EXPECT_EQ(chosen.size(), 3u) << "every track can be the one";

  // The same package read with the setting at 0 keeps its three tracks.
  store_.setValue(kKey, QStringLiteral("PlayOneRandom"), SettingsValue::fromInteger(0));
  ASSERT_TRUE(read(false));
  EXPECT_EQ(data_.package.music.size(), 3u);
}

// One complete "\Updates" entry as the update worker writes it.
void writeUpdate(MemorySettingsStore& store, int n, const QString& file, bool active) {
  const QString key = kKey + QStringLiteral("\\Updates");
  // The entry number is the suffix of each value name, as in "url0" or "active0", so all entries
  // share one key.
  const QString s = QString::number(n);
  store.setString(key, "url" + s, QStringLiteral("https://example.org/") + QString::number(n));
  store.setInteger(key, "active" + s, active ? 1 : 0);
  store.setString(key, "fullfname" + s, file);
  // These values are stored as empty strings and the flags further down as 0, so that the entry is
  // complete and each value has its expected type.
  for (const char* name : {"caption", "labelposition", "fontcolor", "labelx", "labely", "labelbg", "fontname",
                           "fontsize", "imagesize", "imagepos"}) {
    store.setString(key, QLatin1String(name) + s, QString());
  }
  for (const char* name : {"labeltransparent", "labelantialiased", "labelshadow", "fontitalic", "fontbold"}) {
    store.setInteger(key, QLatin1String(name) + s, 0);
  }
}

// Entry 1 is active but its file is gone, and entry 2 has a file but is not active, so 0 and 3
// remain. They follow the package's own two items, at positions 2 and 3, in the order of their
// numbers.
TEST_F(ReadDataTest, DownloadedItemsJoinOnlyTheRunningModes) {
  writeUpdate(store_, 0, QStringLiteral("/media/a.jpg"), true);
  writeUpdate(store_, 1, QStringLiteral("/media/gone.jpg"), true);
  writeUpdate(store_, 2, QStringLiteral("/media/b.png"), false);
  writeUpdate(store_, 3, QStringLiteral("/media/c.png"), true);
  existing_ = {QStringLiteral("/media/a.jpg"), QStringLiteral("/media/b.png"), QStringLiteral("/media/c.png")};

  ASSERT_TRUE(read(false)) << data_.failure.toStdString();
  EXPECT_EQ(data_.downloadedItems, 2);
  ASSERT_EQ(data_.package.extraItems.size(), 4u);
  EXPECT_EQ(data_.package.extraItems[2].ExternalFile, QStringLiteral("/media/a.jpg"));
  EXPECT_EQ(data_.package.extraItems[3].ExternalFile, QStringLiteral("/media/c.png"));

  ASSERT_TRUE(read(true));
  // The same store is read again for the configuration box; the count goes back from 2 to 0.
  EXPECT_EQ(data_.downloadedItems, 0);
}

TEST_F(ReadDataTest, ABrokenDownloadEntryIsIgnored) {
  writeUpdate(store_, 0, QStringLiteral("/media/a.jpg"), true);
  writeUpdate(store_, 1, QStringLiteral("/media/b.jpg"), true);
  // An integer in place of the file name breaks entry 1. Entry 0 still joins, and the problem is
  // reported in `downloadNote` while the read succeeds.
  store_.setValue(kKey + QStringLiteral("\\Updates"), QStringLiteral("fullfname1"), SettingsValue::fromInteger(3));
  existing_ = {QStringLiteral("/media/a.jpg"), QStringLiteral("/media/b.jpg")};
  ASSERT_TRUE(read(false)) << "a broken entry never fails the start";
  EXPECT_EQ(data_.downloadedItems, 1);
  EXPECT_FALSE(data_.downloadNote.isEmpty());
}

TEST(PresentationRefusedTest, OnlyAPresentationOfAPackageWithoutStandAloneEnds) {
  package::PackageHeader allowed;
  allowed.AllowStandAlone = true;
  // A default header does not allow stand-alone use, so it needs no further setting to be the
  // refused one.
  const package::PackageHeader refused;
  EXPECT_TRUE(shell::presentationRefused(true, refused));
  EXPECT_FALSE(shell::presentationRefused(true, allowed));
  EXPECT_FALSE(shell::presentationRefused(false, refused));
  EXPECT_FALSE(shell::presentationRefused(false, allowed));
}

}  // namespace
