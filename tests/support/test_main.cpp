#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Settings and paths resolve per application; tests never touch the user's real files.
  QCoreApplication::setOrganizationName(QStringLiteral("SaverkitTests"));
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
