/*
 * Checks that the saver's temporary folder is a real directory open to its owner alone, whatever
 * already stands at the wanted name. A parameterised test plants a folder, link or file there,
 * calls privateTempDir and expects either that name or a new folder beside it. The later tests go
 * through GetSaverTempDir with redirected environment variables and cover the choice of parent,
 * repeated calls, removal during the run and the clean-up at its end.
 */
#include "saver_temp_dir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat describes a link itself and not its target, so a planted symlink never passes for a
// directory here. A missing path gives 0.
mode_t modeOf(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode;
}

// With a trailing slash lstat would follow a link to its folder, and QFileInfo::fileName() would
// be empty, so the slash has to go before either is used.
QString noSlash(QString path) {
  if (path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

// What sits at the wanted name before the call, and whether it may be used.
struct PlantCase {
  const char* name;
  // The first path is the name the call will ask for; the second is a folder that planted links
  // can point to.
  std::function<void(const QString& wanted, const QString& elsewhere)> plant;
  bool reused;
};

class PrivateTempDirTest : public ::testing::TestWithParam<PlantCase> {
 protected:
  QTemporaryDir parent_;
  QTemporaryDir elsewhere_;  // a folder someone else might want us to write into
};

TEST_P(PrivateTempDirTest, UsesOnlyARealPrivateFolder) {
  ASSERT_TRUE(parent_.isValid());
  ASSERT_TRUE(elsewhere_.isValid());
  const QString wanted = parent_.filePath(QStringLiteral("saverkit"));
  GetParam().plant(wanted, elsewhere_.path());
  // Taken before the call, so the later comparison notices when the planted entry was replaced or
  // had its permissions changed.
  const mode_t plantedMode = modeOf(wanted);

  const QString dir = platform::privateTempDir(parent_.path(), QStringLiteral("saverkit"));

  ASSERT_FALSE(dir.isEmpty());
  EXPECT_TRUE(dir.endsWith(QLatin1Char('/')));
  EXPECT_TRUE(platform::isPrivateDirectory(dir));
  const mode_t mode = modeOf(noSlash(dir));
  EXPECT_TRUE(S_ISDIR(mode));
  EXPECT_EQ(mode & 0777, 0700u);
  // A replacement folder also has to sit directly in the requested parent.
  EXPECT_EQ(QFileInfo(noSlash(dir)).absolutePath(), QFileInfo(parent_.path()).absoluteFilePath());
  if (GetParam().reused) {
    EXPECT_EQ(noSlash(dir), wanted);
  } else {
    EXPECT_NE(noSlash(dir), wanted);
    EXPECT_TRUE(QFileInfo(noSlash(dir)).fileName().startsWith(QStringLiteral("saverkit-")));
    EXPECT_EQ(modeOf(wanted), plantedMode) << "what was planted is left as it was";
  }
  // Nothing was created where a planted link points.
  EXPECT_TRUE(QDir(elsewhere_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());

  // A second call settles on the same folder when the first one was reused.
  if (GetParam().reused) {
    // The parent now ends in a slash, which must not show up as a doubled slash in the result.
    EXPECT_EQ(platform::privateTempDir(parent_.path() + QLatin1Char('/'), QStringLiteral("saverkit")), dir);
  }
}

// The folder cases set their final mode with chmod because the umask does not affect it, unlike
// the mode given to mkdir. Mode 0755 lets others enter and 01777 lets them write as well; both are
// refused even though the folder belongs to the same user.
INSTANTIATE_TEST_SUITE_P(
    Plants, PrivateTempDirTest,
    ::testing::Values(
        PlantCase{"Nothing", [](const QString&, const QString&) {}, true},
        PlantCase{"OwnPrivateFolder",
                  [](const QString& wanted, const QString&) { ::mkdir(QFile::encodeName(wanted).constData(), 0700); },
                  true},
        PlantCase{"SymlinkToAFolder",
                  [](const QString& wanted, const QString& elsewhere) {
                    ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
                    // The target is a 0700 folder of the same user, so the link itself is the only
                    // ground for refusing it.
                    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(wanted).constData()), 0);
                  },
                  false},
        PlantCase{"DanglingSymlink",
                  [](const QString& wanted, const QString& elsewhere) {
                    // The target does not exist yet. A folder created through the link would
                    // appear as made-later and fail the check that elsewhere is still empty.
                    const QByteArray target = QFile::encodeName(elsewhere + QStringLiteral("/made-later"));
                    ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(wanted).constData()), 0);
                  },
                  false},
        PlantCase{"FolderOthersCanEnter",
                  [](const QString& wanted, const QString&) {
                    ::mkdir(QFile::encodeName(wanted).constData(), 0700);
                    ::chmod(QFile::encodeName(wanted).constData(), 0755);
                  },
                  false},
        PlantCase{"FolderOthersCanWrite",
                  [](const QString& wanted, const QString&) {
                    ::mkdir(QFile::encodeName(wanted).constData(), 0700);
                    ::chmod(QFile::encodeName(wanted).constData(), 01777);
                  },
                  false},
        PlantCase{"PlainFile",
                  [](const QString& wanted, const QString&) {
                    QFile file(wanted);
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                  },
                  false}),
    [](const ::testing::TestParamInfo<PlantCase>& info) { return std::string(info.param.name); });

TEST(PrivateTempDirTest, FailsWhenTheParentIsMissing) {
  QTemporaryDir parent;
  ASSERT_TRUE(parent.isValid());
  // The missing parent is not created; the failure is reported as an empty path.
  EXPECT_TRUE(platform::privateTempDir(parent.filePath(QStringLiteral("missing")), QStringLiteral("saverkit")).isEmpty());
}

// Points XDG_RUNTIME_DIR and TMPDIR at folders of the test, so the user's
// real temporary folder is never touched; restores both afterwards.
class SaverTempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.isValid());
    ASSERT_TRUE(temp_.isValid());
    save("XDG_RUNTIME_DIR", savedRuntime_);
    save("TMPDIR", savedTemp_);
    // TMPDIR is redirected for the whole fixture, while each test sets XDG_RUNTIME_DIR itself.
    qputenv("TMPDIR", QFile::encodeName(temp_.path()));
  }
  void TearDown() override {
    restore("XDG_RUNTIME_DIR", savedRuntime_);
    restore("TMPDIR", savedTemp_);
  }
  // An unset variable leaves the slot without a value, which restore turns back into unset. A
  // variable that was set but empty keeps its empty value.
  static void save(const char* name, std::optional<QByteArray>& slot) {
    if (qEnvironmentVariableIsSet(name)) slot = qgetenv(name);
  }
  static void restore(const char* name, const std::optional<QByteArray>& slot) {
    if (slot) {
      qputenv(name, *slot);
    } else {
      qunsetenv(name);
    }
  }

  QTemporaryDir runtime_;
  QTemporaryDir temp_;
  std::optional<QByteArray> savedRuntime_;
  std::optional<QByteArray> savedTemp_;
};

TEST_F(SaverTempDirTest, PrefersTheUsersRuntimeFolderAndStaysPut) {
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
  const QString dir = platform::GetSaverTempDir();
  EXPECT_EQ(dir, runtime_.path() + QStringLiteral("/saverkit/"));
  EXPECT_TRUE(platform::isPrivateDirectory(dir));
  EXPECT_EQ(platform::GetSaverTempDir(), dir);
}

TEST_F(SaverTempDirTest, FallsBackToAFolderOfTheUserInTheTemporaryFolder) {
  // Three unusable settings: no variable at all, a relative path, and an absolute path that does
  // not exist. The null array stands for the first, since qputenv could only make the variable
  // empty.
  const QByteArray unusable[] = {QByteArray(), QByteArray("relative/run"), QFile::encodeName(runtime_.filePath("missing"))};
  for (const QByteArray& runtime : unusable) {
    if (runtime.isNull()) {
      qunsetenv("XDG_RUNTIME_DIR");
    } else {
      qputenv("XDG_RUNTIME_DIR", runtime);
    }
    const QString dir = platform::GetSaverTempDir();
    // Here the name carries the effective user id, for example saverkit-1000, because a temporary
    // folder is commonly shared between users. In the runtime folder the plain name is enough.
    EXPECT_EQ(dir, temp_.path() + QStringLiteral("/saverkit-%1/").arg(::geteuid())) << runtime.constData();
    EXPECT_TRUE(platform::isPrivateDirectory(dir));
    ASSERT_TRUE(QDir(dir).removeRecursively());  // the next round must not find it remembered
  }
}

TEST_F(SaverTempDirTest, IsMadeAgainWhenRemovedDuringTheRun) {
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
  const QString dir = platform::GetSaverTempDir();
  ASSERT_FALSE(dir.isEmpty());
  ASSERT_TRUE(QDir(dir).removeRecursively());
  // Returning the remembered path is not enough: the folder has to exist again, under the same
  // name and just as private.
  EXPECT_EQ(platform::GetSaverTempDir(), dir);
  EXPECT_TRUE(platform::isPrivateDirectory(dir));
}

TEST_F(SaverTempDirTest, ALinkPlantedAfterTheFirstCallIsNotFollowed) {
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
  const QString dir = platform::GetSaverTempDir();
  ASSERT_TRUE(QDir(dir).removeRecursively());
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  // The path from the first call now leads into another folder, so a check made only on that first
  // call would hand out the link.
  ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(), QFile::encodeName(noSlash(dir)).constData()), 0);
  const QString again = platform::GetSaverTempDir();
  EXPECT_NE(again, dir);
  EXPECT_TRUE(platform::isPrivateDirectory(again));
  EXPECT_TRUE(again.startsWith(runtime_.path() + QStringLiteral("/saverkit-")));
}

// Someone else's usual folder (here: one open to others) makes each run use
// a folder of its own with a random name; the run removes it, with the files
// it wrote, when it ends. Three runs leave nothing behind.
TEST_F(SaverTempDirTest, AFolderARunHadToMakeIsRemovedWhenItEnds) {
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
  const QString usual = runtime_.filePath(QStringLiteral("saverkit"));
  ASSERT_EQ(::mkdir(QFile::encodeName(usual).constData(), 0755), 0);
  // The umask can narrow the mode given to mkdir: under 077, 0755 becomes 0700, and the folder
  // would count as private and be reused.
  ASSERT_EQ(::chmod(QFile::encodeName(usual).constData(), 0755), 0);
  for (int run = 0; run < 3; ++run) {
    const QString dir = platform::GetSaverTempDir();
    ASSERT_TRUE(dir.startsWith(usual + QStringLiteral("-"))) << dir.toStdString();
    QFile file(dir + QStringLiteral("SSIMG.BMP"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("picture");
    file.close();
    // The folder goes although it still holds SSIMG.BMP, so the next round starts with only the
    // usual folder present.
    platform::removeOwnSaverTempDirs();  // what the end of the run does
  }
  EXPECT_EQ(QDir(runtime_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("saverkit")});

  // A run that found its usual folder private keeps it for the next run.
  ASSERT_EQ(::chmod(QFile::encodeName(usual).constData(), 0700), 0);
  EXPECT_EQ(platform::GetSaverTempDir(), usual + QLatin1Char('/'));
  platform::removeOwnSaverTempDirs();
  EXPECT_TRUE(platform::isPrivateDirectory(usual));
}

}  // namespace
