#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // The box and its windows need a GUI application; the offscreen platform
  // keeps the tests off any real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication::setOrganizationName(QStringLiteral("SaverkitTests"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
