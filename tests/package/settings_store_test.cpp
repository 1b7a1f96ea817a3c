// The settings stores: the memory store of the tests and the real store
// (here its settings-file backend), held to the same behaviour.
#include "memory_settings_store.h"
#include "qsettings_store.h"
#include "settings_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace package;

namespace {

// The path uses backslashes between segments, each doubled here by C++ escaping. The last segment
// holds a space, so the tests below also show that "My Saver" stays one segment.
const QString kKey = QStringLiteral("Software\\Vantorix\\My Saver");

// One way to build a store for the shared tests. The name ends up in the test names, where
// googletest accepts only letters, digits and underscores, so a new kind needs a plain name.
struct StoreKind {
  const char* name;
  // Opens the store kept in `folder`; opening again sees what was flushed.
  std::function<std::unique_ptr<SettingsStore>(const QString& folder)> open;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StoreKind. Without it a failing test would show the parameter as raw bytes.
void PrintTo(const StoreKind& kind, std::ostream* os) { *os << kind.name; }

// Every test of the contract runs once for each StoreKind, with a new folder and a new store each
// time, so nothing written by one test is seen by the next.
class StoreContract : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    store_ = GetParam().open(dir_.path());
  }
  // Declared before the store on purpose of lifetime: members are destroyed in reverse order, so
  // the store is gone before the folder is deleted.
  QTemporaryDir dir_;
  std::unique_ptr<SettingsStore> store_;
};

TEST_P(StoreContract, ValuesKeepTheirTypes) {
  // Each text is one that a text file format could change: digits that look like a number, a
  // string that looks like the store's own "int:" tag, Qt's "@String(" notation, list and quote
  // characters, outer blanks, line breaks, control characters and a leading NUL. The first is a
  // null QString, which compares equal to an empty one, so the two are not told apart here.
  const QString texts[] = {
      QString(),
      QStringLiteral("plain"),
      QStringLiteral("10"),
      QStringLiteral("int:5"),
      QStringLiteral("@String(x)"),
      QStringLiteral("a,b;c = \"d\""),
      QStringLiteral(" line\r\nbreak\ttab "),
      QStringLiteral("\x01\x03x\u20AC\u00FF"),
      QString(QChar(0)) + QStringLiteral("nul"),
  };
  for (int i = 0; i < int(std::size(texts)); ++i) {
    store_->setString(kKey, QStringLiteral("s%1").arg(i), texts[i]);
  }
  // The limits of int32_t and the values around zero. The smallest is written as a subtraction
  // because the literal 2147483648 does not fit in a 32-bit int.
  const int32_t numbers[] = {0, 1, -1, 2147483647, -2147483647 - 1};
  for (int i = 0; i < int(std::size(numbers)); ++i) {
    store_->setInteger(kKey, QStringLiteral("n%1").arg(i), numbers[i]);
  }
  ASSERT_TRUE(store_->flush());

  for (int i = 0; i < int(std::size(texts)); ++i) {
    const auto v = store_->value(kKey, QStringLiteral("s%1").arg(i));
    ASSERT_TRUE(v) << i;
    EXPECT_EQ(v->type, SettingsValue::Type::String) << i;
    EXPECT_EQ(v->text, texts[i]) << i;
  }
  for (int i = 0; i < int(std::size(numbers)); ++i) {
    const auto v = store_->value(kKey, QStringLiteral("n%1").arg(i));
    ASSERT_TRUE(v) << i;
    EXPECT_EQ(v->type, SettingsValue::Type::Integer) << i;
    EXPECT_EQ(v->integer, numbers[i]) << i;
  }
  EXPECT_FALSE(store_->value(kKey, QStringLiteral("absent")));
  // "s1" does exist one level up, in kKey. A lookup in a subkey must not fall back to its parent.
  EXPECT_FALSE(store_->value(kKey + QStringLiteral("\\Other"), QStringLiteral("s1")));
}

TEST_P(StoreContract, KeysSubkeysAndDeletion) {
  EXPECT_FALSE(store_->keyExists(kKey));
  // No call creates a key: it comes into being with the first value written to it or below it.
  // This single write is enough for kKey, its parents and "Updates" to exist.
  store_->setString(kKey + QStringLiteral("\\Updates"), QStringLiteral("url0"), QStringLiteral("http://x"));
  store_->setInteger(kKey + QStringLiteral("\\PlayList"), QStringLiteral("Count"), 0);
  store_->setInteger(kKey, QStringLiteral("Seconds"), 5);
  ASSERT_TRUE(store_->flush());

  EXPECT_TRUE(store_->keyExists(kKey));
  EXPECT_TRUE(store_->keyExists(QStringLiteral("Software\\Vantorix")));
  EXPECT_TRUE(store_->keyExists(kKey + QStringLiteral("\\Updates\\")));  // a trailing separator is ignored
  // "My" is only the beginning of the segment "My Saver". Keys have to be compared by whole
  // segments, as a plain text prefix test would wrongly find this one.
  EXPECT_FALSE(store_->keyExists(QStringLiteral("Software\\Vantorix\\My")));
  QStringList children = store_->subkeys(kKey);
  // Sorted first because the contract promises no order for subkeys.
  children.sort();
  EXPECT_EQ(children, (QStringList{QStringLiteral("PlayList"), QStringLiteral("Updates")}));
  EXPECT_EQ(store_->subkeys(QStringLiteral("Software\\Vantorix")), QStringList{QStringLiteral("My Saver")});
  // "Updates" holds the value "url0" but no key, and values must not be listed as subkeys.
  EXPECT_TRUE(store_->subkeys(kKey + QStringLiteral("\\Updates")).isEmpty());

  store_->deleteValue(kKey, QStringLiteral("Seconds"));
  // Deleting a value that was never there is allowed, and the flush after it must still succeed.
  store_->deleteValue(kKey, QStringLiteral("NeverWritten"));
  ASSERT_TRUE(store_->flush());
  EXPECT_FALSE(store_->value(kKey, QStringLiteral("Seconds")));
  EXPECT_TRUE(store_->value(kKey + QStringLiteral("\\Updates"), QStringLiteral("url0")));
}

// A name with separators or escape characters stays one name and reaches no other key.
TEST_P(StoreContract, NamesNeverReachAnotherKey) {
  // '/' separates groups in QSettings, and "%2F" is the usual percent escape for it. The name
  // holds both, so neither may be taken as a separator or be unescaped once too often.
  const QString odd = QStringLiteral("Software\\Vantorix\\a/b%2F..");
  store_->setInteger(odd, QStringLiteral("x/y"), 1);
  store_->setInteger(odd, QStringLiteral("p\\q"), 2);
  store_->setInteger(odd, QStringLiteral("%2F"), 3);
  ASSERT_TRUE(store_->flush());
  EXPECT_EQ(store_->subkeys(QStringLiteral("Software\\Vantorix")), QStringList{QStringLiteral("a/b%2F..")});
  EXPECT_TRUE(store_->subkeys(odd).isEmpty());
  EXPECT_FALSE(store_->keyExists(QStringLiteral("Software\\Vantorix\\a")));
  EXPECT_EQ(store_->value(odd, QStringLiteral("x/y"))->integer, 1);
  EXPECT_EQ(store_->value(odd, QStringLiteral("p\\q"))->integer, 2);
  EXPECT_EQ(store_->value(odd, QStringLiteral("%2F"))->integer, 3);
  // The value named "%2F" was written above, but none named "/". If '%' itself were not escaped on
  // the way to the file, the two names would meet and this lookup would return 3.
  EXPECT_FALSE(store_->value(odd, QStringLiteral("/")));
}

TEST_P(StoreContract, HugeStringsRoundTrip) {
  // 1,048,576 characters, which is 2 MiB in memory as QString keeps UTF-16. The check below
  // compares the length.
  const QString huge(1024 * 1024, QLatin1Char('e'));
  store_->setString(kKey, QStringLiteral("Effect"), huge);
  ASSERT_TRUE(store_->flush());
  const auto v = store_->value(kKey, QStringLiteral("Effect"));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->text.size(), huge.size());
}

// The file name is fixed, so opening the same folder again reaches the same file.
std::unique_ptr<SettingsStore> openFileStore(const QString& folder) {
  return std::make_unique<QSettingsStore>(QSettingsStore::Backend::TaggedFile, folder + QStringLiteral("/settings.ini"));
}

// Four contract tests by two kinds give eight tests, with names such as
// Stores/StoreContract.HugeStringsRoundTrip/TaggedFile. The memory store ignores the folder it is
// given.
INSTANTIATE_TEST_SUITE_P(
    Stores, StoreContract,
    ::testing::Values(StoreKind{"Memory", [](const QString&) { return std::make_unique<MemorySettingsStore>(); }},
                      StoreKind{"TaggedFile", openFileStore}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held; the bytes are on their way to disk once the QFile is destroyed at
// the end. The ASSERT leaves only this helper, not the test that called it, and it needs the
// function to return void.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Makes `folder` read-only; false when this user can write into it anyway (root).
bool makeReadOnly(const QString& folder) {
  // Read and execute still let the owner list and enter the folder, but not create files in it.
  // Root is not bound by these bits, so the answer comes from really trying to create a file. On
  // false the write permission is already back; on true the caller has to call makeWritable before
  // its QTemporaryDir goes.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
  QFile probe(folder + QStringLiteral("/probe"));
  if (!probe.open(QIODevice::WriteOnly)) return true;
  probe.remove();
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return false;
}

// Deleting a file needs write permission on its folder, so without this the QTemporaryDir could
// not clean up.
void makeWritable(const QString& folder) {
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// One readable value between a section header and two broken lines: one without '=' and a header
// without its closing bracket. The section and the backslashes together form the key, so the value
// is "Good" in Software\\Vantorix\\X.
const QByteArray kDamagedFile =
    "[Software]\n"
    "Vantorix\\X\\Good=int:-7\n"
    "this line is garbage\n"
    "[unclosed\n";

}  // namespace

TEST(QSettingsStoreFile, TypesSurviveAReopenInAReadableFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Vantorix/settings.ini"));  // the folder is created on write
  {
    QSettingsStore store(QSettingsStore::Backend::TaggedFile, path);
    store.setInteger(kKey, QStringLiteral("Seconds"), 10);
    // The same characters as the integer above. Only the tag in the file, "str:10" against
    // "int:10", keeps the two types apart after a reopen.
    store.setString(kKey, QStringLiteral("Label"), QStringLiteral("10"));
    ASSERT_TRUE(store.flush());
  }
  QSettingsStore reopened(QSettingsStore::Backend::TaggedFile, path);
  const auto seconds = reopened.value(kKey, QStringLiteral("Seconds"));
  const auto label = reopened.value(kKey, QStringLiteral("Label"));
  ASSERT_TRUE(seconds && label);
  EXPECT_EQ(seconds->type, SettingsValue::Type::Integer);
  EXPECT_EQ(seconds->integer, 10);
  EXPECT_EQ(label->type, SettingsValue::Type::String);
  EXPECT_EQ(label->text, QStringLiteral("10"));

  const QByteArray text = readAll(path);
  EXPECT_TRUE(text.contains("Seconds=int:10")) << text.constData();
  EXPECT_TRUE(text.contains("Label=str:10")) << text.constData();
}

// Lines written by hand: anything but a well-formed tag is of no known type.
TEST(QSettingsStoreFile, HandEditedValuesWithoutATagAreOfNoKnownType) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.ini"));
  writeFile(path,
            "[Software]\n"
            "Vantorix\\X\\Untagged=10\n"
            "Vantorix\\X\\BadNumber=int:ten\n"
            "Vantorix\\X\\TooBig=int:4294967296\n"
            "Vantorix\\X\\List=str:a,b\n"
            "Vantorix\\X\\Good=int:-7\n"
            "this line is garbage\n"
            "[unclosed\n");
  QSettingsStore store(QSettingsStore::Backend::TaggedFile, path);
  const QString key = QStringLiteral("Software\\Vantorix\\X");
  // Each of these is present, so value() returns something, but with type Other rather than a
  // guess. 4294967296 is 2 to the power of 32: cut to 32 bits it would pass for a valid 0.
  for (const char* name : {"Untagged", "BadNumber", "TooBig"}) {
    const auto v = store.value(key, QLatin1String(name));
    ASSERT_TRUE(v) << name;
    EXPECT_EQ(v->type, SettingsValue::Type::Other) << name;
  }
  // Qt's ini reader splits an unquoted comma into a list, here "str:a" and "b". The store has to
  // give back the single text "a,b".
  const auto list = store.value(key, QStringLiteral("List"));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->type, SettingsValue::Type::String);
  EXPECT_EQ(list->text, QStringLiteral("a,b"));
  EXPECT_EQ(store.value(key, QStringLiteral("Good"))->integer, -7);
}

TEST(QSettingsStoreFile, AFolderThatCannotBeWrittenFailsTheFlush) {
  QTemporaryDir dir;
  // A plain file where the folder should be: fails for every user, root included.
  writeFile(dir.filePath(QStringLiteral("blocker")), "x");
  QSettingsStore store(QSettingsStore::Backend::TaggedFile, dir.filePath(QStringLiteral("blocker/settings.ini")));
  store.setInteger(kKey, QStringLiteral("Seconds"), 10);
  QString error;
  EXPECT_FALSE(store.flush(&error));
  // The message names the path that is in the way, not the settings file below it.
  EXPECT_EQ(error, QStringLiteral("\"%1\" is not a folder").arg(dir.filePath(QStringLiteral("blocker"))));
}

TEST(QSettingsStoreFile, AReadOnlyFolderFailsTheFlush) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("ro"));
  ASSERT_TRUE(QDir().mkpath(folder));
  if (!makeReadOnly(folder)) GTEST_SKIP() << "this user can write into read-only folders";
  QSettingsStore store(QSettingsStore::Backend::TaggedFile, folder + QStringLiteral("/settings.ini"));
  store.setInteger(kKey, QStringLiteral("Seconds"), 10);
  QString error;
  EXPECT_FALSE(store.flush(&error));
  EXPECT_EQ(error, QStringLiteral("the folder \"%1\" cannot be written").arg(folder));
  makeWritable(folder);
}

// A damaged file is rewritten whole by the next write; the readable values stay.
TEST(QSettingsStoreFile, ADamagedFileIsRepairedByTheNextWrite) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.ini"));
  writeFile(path, kDamagedFile);
  const QString key = QStringLiteral("Software\\Vantorix\\X");
  {
    // The scope ends this store before the file is read back, so the checks below do not depend on
    // its memory.
    QSettingsStore store(QSettingsStore::Backend::TaggedFile, path);
    store.setInteger(key, QStringLiteral("New"), 2);
    QString error;
    EXPECT_TRUE(store.flush(&error)) << error.toStdString();
  }
  const QByteArray text = readAll(path);
  EXPECT_FALSE(text.contains("garbage")) << text.constData();
  QSettingsStore reopened(QSettingsStore::Backend::TaggedFile, path);
  EXPECT_EQ(reopened.value(key, QStringLiteral("Good"))->integer, -7);
  EXPECT_EQ(reopened.value(key, QStringLiteral("New"))->integer, 2);
}

// The damage read earlier must not hide that the write itself failed.
TEST(QSettingsStoreFile, ADamagedFileInAReadOnlyFolderFailsTheFlush) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("ro"));
  ASSERT_TRUE(QDir().mkpath(folder));
  writeFile(folder + QStringLiteral("/settings.ini"), kDamagedFile);
  // The file is made read-only as well as its folder, since an existing writable file can be
  // changed even in a folder that takes no new ones. It has to be written before either is locked.
  QFile::setPermissions(folder + QStringLiteral("/settings.ini"), QFile::ReadOwner);
  if (!makeReadOnly(folder)) GTEST_SKIP() << "this user can write into read-only folders";
  QSettingsStore store(QSettingsStore::Backend::TaggedFile, folder + QStringLiteral("/settings.ini"));
  store.setInteger(kKey, QStringLiteral("Seconds"), 10);
  QString error;
  EXPECT_FALSE(store.flush(&error));
  EXPECT_EQ(error, QStringLiteral("the folder \"%1\" cannot be written").arg(folder));
  makeWritable(folder);
}

// Opening a FIFO would block start-up for ever; a folder holds no settings.
// Neither is opened: nothing is read (the package defaults apply) and saving
// fails with a reason. A link to a regular file is a settings file.
TEST(QSettingsStoreFile, OnlyARegularFileIsOpened) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
  // execute() gives a negative result when the program cannot be started, so a system without
  // mkfifo skips the test as well.
  if (QProcess::execute(QStringLiteral("mkfifo"), {fifo}) != 0) GTEST_SKIP() << "mkfifo is not available";
  const QString folder = dir.filePath(QStringLiteral("folder.ini"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString linkToFifo = dir.filePath(QStringLiteral("fifo-link.ini"));
  ASSERT_TRUE(QFile::link(fifo, linkToFifo));

  for (const QString& path : {fifo, folder, linkToFifo}) {
    SCOPED_TRACE(path.toStdString());
    QSettingsStore store(QSettingsStore::Backend::TaggedFile, path);
    EXPECT_FALSE(store.value(kKey, QStringLiteral("Seconds")));
    EXPECT_FALSE(store.keyExists(kKey));
    EXPECT_TRUE(store.subkeys(QStringLiteral("Software")).isEmpty());
    store.setInteger(kKey, QStringLiteral("Seconds"), 10);
    QString error;
    EXPECT_FALSE(store.flush(&error));
    EXPECT_EQ(error, QStringLiteral("\"%1\" is not a regular file").arg(path));
  }
  // Still there and still not a regular file: the failed save did not replace the FIFO with a file
  // of its own.
  EXPECT_TRUE(QFileInfo(fifo).isFile() == false && QFileInfo(fifo).exists()) << "the FIFO is left as it was";

  const QString real = dir.filePath(QStringLiteral("real.ini"));
  {
    QSettingsStore first(QSettingsStore::Backend::TaggedFile, real);
    first.setInteger(kKey, QStringLiteral("Seconds"), 12);
    ASSERT_TRUE(first.flush());
  }
  const QString linkToFile = dir.filePath(QStringLiteral("link.ini"));
  ASSERT_TRUE(QFile::link(real, linkToFile));
  {
    QSettingsStore store(QSettingsStore::Backend::TaggedFile, linkToFile);
    EXPECT_EQ(store.value(kKey, QStringLiteral("Seconds"))->integer, 12);
    // A value of another length: Qt's settings cache knows a file changed by
    // its size and time, and a rewrite within the same clock tick keeps the time.
    store.setInteger(kKey, QStringLiteral("Seconds"), 200);
    QString error;
    EXPECT_TRUE(store.flush(&error)) << error.toStdString();
  }
  // Read through the real path. Had the save replaced the link by a new file, this one would still
  // hold 12.
  EXPECT_EQ(QSettingsStore(QSettingsStore::Backend::TaggedFile, real).value(kKey, QStringLiteral("Seconds"))->integer,
            200)
      << "written through the link";
}

TEST(QSettingsStoreFile, NoPlaceToStoreReadsNothingAndFailsTheFlush) {
  QSettingsStore store(QSettingsStore::Backend::TaggedFile, QString());
  store.setInteger(kKey, QStringLiteral("Seconds"), 10);
  // Even the value set a moment ago cannot be read back, as there is nowhere it could be kept.
  EXPECT_FALSE(store.value(kKey, QStringLiteral("Seconds")));
  EXPECT_FALSE(store.keyExists(kKey));
  QString error;
  EXPECT_FALSE(store.flush(&error));
  EXPECT_FALSE(error.isEmpty());
}

// The registry cannot hold '/' in a key name: such a write is refused and
// reported, the others still go out.
TEST(QSettingsStoreRegistry, ANameTheRegistryCannotHoldIsRefused) {
  QTemporaryDir dir;
  QSettingsStore store(QSettingsStore::Backend::Registry, dir.filePath(QStringLiteral("native")));
  store.setInteger(QStringLiteral("Software\\Vantorix\\a/b"), QStringLiteral("Seconds"), 1);
  store.setInteger(kKey, QStringLiteral("x/y"), 1);
  store.setInteger(kKey, QStringLiteral("Seconds"), 1);
  QString error;
  EXPECT_FALSE(store.flush(&error));
  EXPECT_TRUE(error.contains(QStringLiteral("Seconds"))) << error.toStdString();
  // The refused write must not leave half of its path behind as a key "a".
  EXPECT_FALSE(store.keyExists(QStringLiteral("Software\\Vantorix\\a")));
  EXPECT_FALSE(store.value(QStringLiteral("Software\\Vantorix\\a/b"), QStringLiteral("Seconds")));
  EXPECT_TRUE(store.value(kKey, QStringLiteral("Seconds")));
  // Refused writes are dropped once the failed flush has reported them, so they do not make each
  // later flush fail.
  EXPECT_TRUE(store.flush());  // reported once
}

TEST(SaverKeyPath, TheSaverNameIsAlwaysOneKey) {
  // Pairs of a saver name and the key segment expected for it. Separators, NUL and line breaks
  // each become '_', so "../../etc" turns into ".._.._etc". Names of just one or two dots have
  // each dot replaced, while "...x" stays as it is. An empty name becomes "_", and 300 characters
  // are cut to 255, the longest key name the registry takes.
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("My Saver"), QStringLiteral("My Saver")},
      {QStringLiteral("a/b"), QStringLiteral("a_b")},
      {QStringLiteral("a\\b"), QStringLiteral("a_b")},
      {QStringLiteral("..\\..\\Microsoft"), QStringLiteral(".._.._Microsoft")},
      {QStringLiteral("../../etc"), QStringLiteral(".._.._etc")},
      {QStringLiteral(".."), QStringLiteral("__")},
      {QStringLiteral("."), QStringLiteral("_")},
      {QStringLiteral("...x"), QStringLiteral("...x")},
      {QString(), QStringLiteral("_")},
      {QStringLiteral("a") + QChar(0) + QStringLiteral("b\n"), QStringLiteral("a_b_")},
      {QString(300, QLatin1Char('n')), QString(255, QLatin1Char('n'))},
  };
  for (const auto& [name, segment] : cases) {
    EXPECT_EQ(saverKeyPath(name), QStringLiteral("Software\\Vantorix\\") + segment) << name.toStdString();
  }
}

// Hostile saver names through the real file store: one subkey each, and the
// folder holds nothing but the one settings file.
TEST(SaverKeyPath, HostileNamesStayInsideTheSettingsFile) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("Vantorix"));
  QSettingsStore store(QSettingsStore::Backend::TaggedFile, folder + QStringLiteral("/settings.ini"));
  // These become ".._.._escape", "a_b_c", "__", "_" and "x__y": five different segments, so the
  // count of subkeys below must be five. Two names falling together would make it smaller.
  const QString names[] = {QStringLiteral("../../escape"), QStringLiteral("a\\b\\c"), QStringLiteral(".."),
                           QString(), QStringLiteral("x") + QChar(0) + QStringLiteral("/y")};
  for (const QString& name : names) store.setInteger(saverKeyPath(name), QStringLiteral("Seconds"), 1);
  ASSERT_TRUE(store.flush());

  EXPECT_EQ(store.subkeys(QStringLiteral("Software\\Vantorix")).size(), int(std::size(names)));
  for (const QString& name : names) EXPECT_TRUE(store.subkeys(saverKeyPath(name)).isEmpty());
  QStringList files;
  // Hidden entries and subfolders are included, so a lock or temporary file left after the flush,
  // or a file written elsewhere in the folder, would show up in the list.
  for (QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
       it.hasNext();) {
    files << QDir(dir.path()).relativeFilePath(it.next());
  }
  files.sort();
  EXPECT_EQ(files, (QStringList{QStringLiteral("Vantorix"), QStringLiteral("Vantorix/settings.ini")}));
}

TEST(UserSettingsStore, LivesInTheUsersConfigurationFolder) {
  // Test mode sends QStandardPaths to a separate folder, away from the user's real settings. It
  // holds for the whole process, so path, folder and store are all taken while it is on, and it is
  // switched off before the checks, one of which can leave the test early.
  QStandardPaths::setTestModeEnabled(true);
  const QString path = userSettingsFilePath();
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  const std::unique_ptr<SettingsStore> store = openUserSettingsStore();  // opening writes nothing
  QStandardPaths::setTestModeEnabled(false);
  EXPECT_EQ(path, folder + QStringLiteral("/Vantorix/settings.ini"));
  EXPECT_TRUE(path.contains(QStringLiteral(".qttest"))) << path.toStdString();
#ifndef Q_OS_WIN
  // The cast shows which kind of store was opened. The pointer is only borrowed; the unique_ptr
  // above still owns the store.
  const auto* fileStore = dynamic_cast<const QSettingsStore*>(store.get());
  ASSERT_NE(fileStore, nullptr);
  EXPECT_EQ(fileStore->location(), path);
#endif
}
