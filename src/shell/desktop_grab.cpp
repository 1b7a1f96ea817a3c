#include "desktop_grab.h"

#include "native_window.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <utility>

namespace shell {

QImage copyDesktop(const QRect& area) {
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect geometry = screen->geometry();
    if (!geometry.contains(area.center())) continue;
    QPixmap grab = screen->grabWindow(0, area.x() - geometry.x(), area.y() - geometry.y(), area.width(), area.height());
    QImage copy = grab.toImage();
    // The copy alone holds the pixels now, so it becomes opaque RGB32, the
    // screens' format, in place rather than through a second copy.
    grab = QPixmap();
    return copy.isNull() ? QImage() : std::move(copy).convertToFormat(QImage::Format_RGB32);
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
