/*
 * Checks how configbox::saveConfigBoxSettings behaves when the store cannot be flushed: the
 * callback gets the message, true from it leads to another attempt, and false ends the save as
 * failed. One test uses a memory store that fails on demand, the others a tagged file store on a
 * path that cannot be written. Those share expectRefusedWrite, which opens the store itself, so
 * the obstacle must be in place before it is called.
 */
#include "settings_saver.h"

#include "memory_settings_store.h"
#include "qsettings_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

package::UserSettings someSettings() {
  package::UserSettings s;
  s.Seconds = 12;
  s.Stretch = 3;
  s.Effect = QByteArray("\x02\x05", 2);
  s.EffectSpeed = 7;
  s.ExitESC = true;
  return s;
}

TEST(SettingsSaverTest, AFailedWriteIsReportedAndRetriedOnRequest) {
  package::MemorySettingsStore store;
  // The failure lasts over several flushes until it is lifted in the callback.
  store.failFlushWith(QStringLiteral("the disk is full"));
  int asked = 0;
  QString message;
  const bool saved = configbox::saveConfigBoxSettings(store, QStringLiteral("Holiday"), someSettings(),
                                                      [&](const QString& text) {
                                                        message = text;
                                                        // Flush 1 fails and asks once; flush 2 fails and
                                                        // asks again, which lifts the failure; flush 3
                                                        // succeeds. That makes two questions and three
                                                        // flushes.
                                                        if (++asked == 2) store.failFlushWith(QString());
                                                        return true;
                                                      });
  EXPECT_TRUE(saved);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(message.contains(QStringLiteral("could not be saved")));
  EXPECT_TRUE(message.contains(QStringLiteral("the disk is full")));
  EXPECT_EQ(store.flushCount(), 3);
}

// Writing into a folder that cannot be written: the user is told what is in
// the way, and what was stored before stays as it was.
void expectRefusedWrite(const QString& settingsPath, const QString& keptFile, const QString& reason) {
  QFile kept(keptFile);
  // A failing ASSERT returns from this helper only, so the caller still goes on to restore the
  // permissions it changed.
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  const QByteArray before = kept.readAll();
  kept.close();

  package::QSettingsStore store(package::QSettingsStore::Backend::TaggedFile, settingsPath);
  QString message;
  int asked = 0;
  const bool saved = configbox::saveConfigBoxSettings(store, QStringLiteral("Holiday"), someSettings(),
                                                      [&](const QString& text) {
                                                        message = text;
                                                        ++asked;
                                                        return false;  // Cancel
                                                      });
  EXPECT_FALSE(saved);
  // One question only: a refusal to retry must not lead to another attempt.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(message.startsWith(QStringLiteral("The settings could not be saved: ") + reason + QLatin1Char('.')))
      << message.toStdString();
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), before);
}

TEST(SettingsSaverTest, ReadOnlySettingsFolderLeavesTheFileAsItWas) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("settings.ini"));
  {
    package::QSettingsStore before(package::QSettingsStore::Backend::TaggedFile, path);
    // Another saver's value gives the file content that could be lost. The block ends the store's
    // life before the permissions are tightened.
    before.setInteger(QStringLiteral("Software\\Vantorix\\Other Saver"), QStringLiteral("Seconds"), 9);
    ASSERT_TRUE(before.flush());
  }
  // Both are locked because they guard different routes: replacing the file needs a writable
  // folder, overwriting it in place needs a writable file. The execute bit stays so that the file
  // can still be reached.
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
  QFile probe(dir.filePath(QStringLiteral("probe")));
  // Trying to create a file shows whether the permissions bind this user, which the mode bits
  // alone do not tell.
  const bool writable = probe.open(QIODevice::WriteOnly);
  if (!writable) expectRefusedWrite(path, path, QStringLiteral("the folder \"%1\" cannot be written").arg(dir.path()));
  // Restored before the skip below, which returns at once; a locked folder could not be emptied
  // when the temporary folder is removed.
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  if (writable) GTEST_SKIP() << "permissions do not bind this user (root)";
}

// The settings folder's name is taken by a file: no user can write there.
TEST(SettingsSaverTest, SettingsFolderThatCannotBeCreatedLeavesEverythingAsItWas) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString blocker = dir.filePath(QStringLiteral("Vantorix"));
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("a file where the settings folder would be\n");
  file.close();
  // The blocking file is also the kept file: its text must survive the refused save.
  expectRefusedWrite(blocker + QStringLiteral("/settings.ini"), blocker,
                     QStringLiteral("\"%1\" is not a folder").arg(blocker));
}

}  // namespace
