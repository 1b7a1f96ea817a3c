#include "desktop_grab.h"

#include "native_window.h"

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

FirstScreenStart firstScreenStart(bool hosted, quint64 hostWindow) {
  FirstScreenStart start{QRect(0, 0, 640, 480), QImage()};
  if (QScreen* screen = QGuiApplication::primaryScreen()) start.geometry = screen->geometry();
  if (!hosted) {
    start.picture = copyDesktop(start.geometry);
    return start;
  }
  const QSize hostSize = platform::nativeWindowSize(hostWindow);
  if (!hostSize.isEmpty()) start.geometry = QRect(QPoint(0, 0), hostSize);
  start.picture = QImage(start.geometry.size(), QImage::Format_RGB32);
  start.picture.fill(Qt::black);
  return start;
}

}  // namespace shell
