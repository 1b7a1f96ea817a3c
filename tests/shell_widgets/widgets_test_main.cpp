#include <QApplication>
#include <gtest/gtest.h>

#include "private_user_folders.h"

int main(int argc, char** argv) {
  const support::PrivateUserFolders userFolders;  // no test touches the user's files
  // Widgets and windows need a GUI application; the offscreen platform keeps
  // the tests off any real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication::setOrganizationName(QStringLiteral("SaverkitTests"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
