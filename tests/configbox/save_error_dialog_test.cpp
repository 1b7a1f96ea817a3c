// What the configuration box tells the user when closing it cannot save the
// settings: its own warning box, over a real settings file.
#include "config_box_fixture.h"

#include "qsettings_store.h"

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <optional>
#include <string>

namespace {

// Answers the first warning box with Cancel and keeps its text.
class WarningBoxWatch {
 public:
  // Closing the box waits inside the warning's modal event loop, so the test body cannot answer
  // it. A timer started beforehand still fires in that loop and does the answering.
  WarningBoxWatch() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Ticks that come before the box is up, or while another kind of modal widget is active,
      // change nothing and the timer keeps polling.
      if (box == nullptr) return;
      // Text and icon are copied before the click, because the click closes the box and the box
      // may not outlive it.
      text_ = box->text();
      icon_ = box->icon();
      box->button(QMessageBox::Cancel)->click();
      timer_.stop();
    });
    timer_.start();
  }
  const std::optional<QString>& text() const { return text_; }
  QMessageBox::Icon icon() const { return icon_; }

 private:
  QTimer timer_;
  // Stays empty until a box was seen, so a missing box can be told apart from a box without text.
  std::optional<QString> text_;
  QMessageBox::Icon icon_ = QMessageBox::NoIcon;
};

// One way to block the save, paired with the reason expected for it. Both members are plain
// function pointers, so the lambdas in the table below cannot capture anything.
struct SaveErrorCase {
  const char* name;
  // Makes what stands in the way in `dir`; returns the settings file's path,
  // or nothing when this user cannot be kept out (root and permissions).
  std::optional<QString> (*prepare)(const QDir& dir);
  // The reason the box names, for that path.
  QString (*reason)(const QString& settingsPath);
};

QString notARegularFile(const QString& path) { return QStringLiteral("\"%1\" is not a regular file").arg(path); }

// The path exists but is a pipe. A missing mkfifo program also gives a non-zero result, so the
// case is then skipped, not failed.
std::optional<QString> fifo(const QDir& dir) {
  const QString path = dir.filePath(QStringLiteral("settings.ini"));
  if (QProcess::execute(QStringLiteral("mkfifo"), {path}) != 0) return std::nullopt;
  return path;
}

// The folder takes the very name the settings file should have.
std::optional<QString> folder(const QDir& dir) {
  const QString path = dir.filePath(QStringLiteral("settings.ini"));
  if (!QDir().mkpath(path)) return std::nullopt;
  return path;
}

// Writes through this link would succeed and keep nothing, so the case expects a refusal for what
// the path leads to, not a write error.
std::optional<QString> deviceLink(const QDir& dir) {
  const QString path = dir.filePath(QStringLiteral("settings.ini"));
  if (!QFile::link(QStringLiteral("/dev/null"), path)) return std::nullopt;
  return path;
}

// Takes the owner's write permission away, then tries to create a file to see whether that has any
// effect. If it works, as it does for root, the probe and the permission change are undone and no
// path is returned.
std::optional<QString> readOnlyFolder(const QDir& dir) {
  const QString ro = dir.filePath(QStringLiteral("ro"));
  QDir().mkpath(ro);
  QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
  QFile probe(ro + QStringLiteral("/probe"));
  if (probe.open(QIODevice::WriteOnly)) {  // permissions do not bind this user
    probe.remove();
    QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return std::nullopt;
  }
  return ro + QStringLiteral("/settings.ini");
}

class SaveErrorDialogTest : public ConfigBoxFixture, public ::testing::WithParamInterface<SaveErrorCase> {
 protected:
  // Runs after every case. Where no "ro" folder was made, setPermissions just fails and its result
  // is ignored.
  void TearDown() override {
    // The read-only folder must be writable again for the temporary folder to go.
    QFile::setPermissions(dir_.filePath(QStringLiteral("ro")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ConfigBoxFixture::TearDown();
  }
};

TEST_P(SaveErrorDialogTest, TheWarningNamesWhatIsInTheWay) {
  const SaveErrorCase& c = GetParam();
  // The obstacle is made before the store is opened on the path.
  const std::optional<QString> path = c.prepare(QDir(dir_.path()));
  if (!path) GTEST_SKIP() << "this system cannot make the case";
  openStore_ = [p = *path] {
    return std::make_unique<package::QSettingsStore>(package::QSettingsStore::Backend::TaggedFile, p);
  };
  realRetryDialog_ = true;
  makeBox();
  box_->show();
  // Must exist before the close request, which does not return until somebody has answered the
  // warning.
  WarningBoxWatch watch;
  closeFromWindowSystem(*box_);
  ASSERT_TRUE(watch.text().has_value()) << "no warning box";
  EXPECT_EQ(watch.icon(), QMessageBox::Warning);
  // For the folder case with /tmp/t/settings.ini this gives: The settings could not be saved:
  // "/tmp/t/settings.ini" is not a regular file.
  const QString expected = QStringLiteral("The settings could not be saved: ") + c.reason(*path) + QLatin1Char('.');
  // Only the beginning is compared, so the box may add further text after the reason.
  EXPECT_TRUE(watch.text()->startsWith(expected)) << watch.text()->toStdString();
  EXPECT_FALSE(box_->isVisible()) << "Cancel still closes the box";
}

// The last argument turns each case's name into the test's name, so names must be unique and made
// of letters and digits, without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    InTheWay, SaveErrorDialogTest,
    ::testing::Values(SaveErrorCase{"Fifo", fifo, notARegularFile},
                      SaveErrorCase{"Folder", folder, notARegularFile},
                      SaveErrorCase{"DeviceLink", deviceLink, notARegularFile},
                      SaveErrorCase{"ReadOnlyFolder", readOnlyFolder,
                                    [](const QString& path) {
                                      return QStringLiteral("the folder \"%1\" cannot be written")
                                          .arg(QFileInfo(path).absolutePath());
                                    }},
                      SaveErrorCase{"FileWhereTheFolderShouldBe",
                                    [](const QDir& dir) -> std::optional<QString> {
                                      // Opening for writing creates an empty file where the
                                      // settings path needs a folder, so nothing can be created
                                      // below it, whoever the user is.
                                      QFile blocker(dir.filePath(QStringLiteral("Vantorix")));
                                      if (!blocker.open(QIODevice::WriteOnly)) return std::nullopt;
                                      return blocker.fileName() + QStringLiteral("/settings.ini");
                                    },
                                    [](const QString& path) {
                                      return QStringLiteral("\"%1\" is not a folder").arg(QFileInfo(path).absolutePath());
                                    }}),
    [](const ::testing::TestParamInfo<SaveErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
