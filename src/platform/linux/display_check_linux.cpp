/*
 * Tests whether an X11 display can be opened by making a trial connection and closing it at once,
 * after the environment has ruled out the cases that need none.
 */
#include "display_check.h"

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>

namespace platform {

QString missingDisplayReason() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && !platform.startsWith("xcb")) return {};
  // Without a choice Qt tries Wayland first when a compositor is there.
  if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return {};
  const QByteArray display = qgetenv("DISPLAY");
  if (display.isEmpty()) return QStringLiteral("there is no display: DISPLAY is not set");
  xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
  // xcb_connect reports failure through a connection in an error state, which still has to be
  // disconnected.
  const bool failed = connection == nullptr || xcb_connection_has_error(connection) != 0;
  if (connection != nullptr) xcb_disconnect(connection);
  if (failed) return QStringLiteral("cannot open the display \"%1\"").arg(QString::fromLocal8Bit(display));
  return {};
}

}  // namespace platform
