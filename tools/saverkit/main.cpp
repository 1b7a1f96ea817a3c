#include "qt_message_trace.h"
#include "saverkit_commands.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
  // Standard error carries saverkit's own one-line messages only.
  platform::sendQtMessagesToTrace();
  // Rendering draws text and pictures without a display: the offscreen
  // platform serves unless the caller chose another.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  QStringList arguments = QGuiApplication::arguments();
  arguments.removeFirst();
  return runSaverkit(arguments, out, err);
}
