#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Every test program runs in user folders of its own (see test_main.cpp):
// wherever Qt or the runtime would read or write the user's files lands in
// one temporary folder, whatever HOME and XDG_* the caller had set.
namespace {

QString privateRoot() {
  return QFileInfo(QDir::homePath()).absolutePath();
}

TEST(PrivateUserFolders, HomeLiesInATemporaryFolderOfThisProcess) {
  const QFileInfo root(privateRoot());
  EXPECT_EQ(root.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
  EXPECT_TRUE(root.fileName().startsWith(QStringLiteral("saverkit-test-home-"))) << qPrintable(root.fileName());
  EXPECT_TRUE(root.isDir());
}

TEST(PrivateUserFolders, EveryUserLocationLiesInsideIt) {
  const struct {
    QStandardPaths::StandardLocation location;
    const char* name;
  } cases[] = {
      {QStandardPaths::HomeLocation, "home"},
      {QStandardPaths::GenericConfigLocation, "config"},
      {QStandardPaths::AppConfigLocation, "application config"},
      {QStandardPaths::GenericDataLocation, "data"},
      {QStandardPaths::AppDataLocation, "application data"},
      {QStandardPaths::GenericCacheLocation, "cache"},
      {QStandardPaths::CacheLocation, "application cache"},
      {QStandardPaths::RuntimeLocation, "runtime"},
      {QStandardPaths::PicturesLocation, "pictures"},
  };
  const QString root = privateRoot() + QLatin1Char('/');
  for (const auto& c : cases) {
    const QString path = QStandardPaths::writableLocation(c.location);
    EXPECT_TRUE(path.startsWith(root)) << c.name << ": " << qPrintable(path);
  }
}

TEST(PrivateUserFolders, NoDesktopIsToldAnything) {
  EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_CURRENT_DESKTOP"));
  EXPECT_FALSE(qEnvironmentVariableIsSet("DESKTOP_SESSION"));
  EXPECT_TRUE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").startsWith(QStringLiteral("unix:path=") + privateRoot()));
}

}  // namespace
