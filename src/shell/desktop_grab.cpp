/*
 * Copies a desktop area from the first screen that contains the area's centre.
 */
#include "desktop_grab.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace shell {

QImage copyDesktop(const QRect& area) {
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect geometry = screen->geometry();
    if (!geometry.contains(area.center())) continue;
    const QPixmap grab =
        screen->grabWindow(0, area.x() - geometry.x(), area.y() - geometry.y(), area.width(), area.height());
    return grab.isNull() ? QImage() : grab.toImage();
  }
  return QImage();
}

}  // namespace shell
