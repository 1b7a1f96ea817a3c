#include <QCoreApplication>
#include <gtest/gtest.h>

#include "private_user_folders.h"

#ifdef SAVERKIT_TEST_GUI
#include <QGuiApplication>
// Folders whose code draws text need fonts, which come with a GUI
// application; no display is used.
using TestApplication = QGuiApplication;
#else
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
  // Settings and paths resolve per application, in folders of this process;
  // tests never touch the user's real files.
  const support::PrivateUserFolders userFolders;
  QCoreApplication::setOrganizationName(QStringLiteral("SaverkitTests"));
#ifdef SAVERKIT_TEST_GUI
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  TestApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
