// e2e_helper: the small window-system chores of the end-to-end tests.
//
//   e2e_helper picture OUT WIDTH HEIGHT #RRGGBB   a picture of one colour (format from OUT's suffix)
//   e2e_helper pixel X Y                          prints the colour on screen at (X, Y) as #rrggbb
//                                                 (on whichever monitor holds the point)
//   e2e_helper shot OUT                           saves what the screen shows as a PNG
//   e2e_helper changed A B                        prints the rectangle around the pixels in which two
//                                                 shots differ as WxH+X+Y, or "none"
//   e2e_helper pointer X Y                        moves the pointer to (X, Y) and prints where it is then
//   e2e_helper screens                            prints each screen Qt sees as WxH+X+Y, one a line
//   e2e_helper host WIDTH HEIGHT                  opens a window, prints its native id, and closes
//                                                 it when its standard input ends
//
// The host stands in for the dialog that embeds the preview.

#include <QColor>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRasterWindow>
#include <QScreen>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

class HostWindow : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), QColor(0x40, 0x40, 0x40)); }
};

int usage() {
  std::fprintf(stderr,
               "usage: e2e_helper picture OUT W H #RRGGBB | pixel X Y | shot OUT | changed A B | pointer X Y |\n"
               "       screens | host W H | near IMAGE #RRGGBB TOLERANCE\n");
  return 2;
}

int makePicture(const QStringList& args) {
  if (args.size() != 5) return usage();
  const QColor color(args[4]);
  QImage picture(args[2].toInt(), args[3].toInt(), QImage::Format_RGB32);
  if (picture.isNull() || !color.isValid()) return usage();
  picture.fill(color);
  return picture.save(args[1]) ? 0 : 1;
}

int printPixel(const QStringList& args) {
  if (args.size() != 3) return usage();
  QPoint at(args[1].toInt(), args[2].toInt());
  // A point on a further monitor is read from that monitor.
  QScreen* screen = QGuiApplication::screenAt(at);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 1;
  const QImage shot = screen->grabWindow(0).toImage();
  at -= screen->geometry().topLeft();
  if (!shot.rect().contains(at)) return 1;
  std::printf("%s\n", qPrintable(QColor(shot.pixel(at)).name()));
  return 0;
}

int saveShot(const QStringList& args) {
  if (args.size() != 2) return usage();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 1;
  return screen->grabWindow(0).toImage().save(args[1], "PNG") ? 0 : 1;
}

int printChanged(const QStringList& args) {
  if (args.size() != 3) return usage();
  const QImage a = QImage(args[1]).convertToFormat(QImage::Format_RGB32);
  const QImage b = QImage(args[2]).convertToFormat(QImage::Format_RGB32);
  if (a.isNull() || a.size() != b.size()) return 1;
  QRect changed;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    }
  }
  if (changed.isEmpty()) {
    std::printf("none\n");
  } else {
    std::printf("%dx%d+%d+%d\n", changed.width(), changed.height(), changed.x(), changed.y());
  }
  return 0;
}

// How many pixels of IMAGE lie within TOLERANCE of the colour in every channel.
int printNear(const QStringList& args) {
  if (args.size() != 4) return usage();
  const QImage image = QImage(args[1]).convertToFormat(QImage::Format_RGB32);
  const QColor color(args[2]);
  const int tolerance = args[3].toInt();
  if (image.isNull() || !color.isValid()) return usage();
  long count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      count += std::abs(qRed(p) - color.red()) <= tolerance && std::abs(qGreen(p) - color.green()) <= tolerance &&
               std::abs(qBlue(p) - color.blue()) <= tolerance;
    }
  }
  std::printf("%ld\n", count);
  return 0;
}

int movePointer(const QStringList& args) {
  if (args.size() != 3) return usage();
  QCursor::setPos(args[1].toInt(), args[2].toInt());
  QGuiApplication::sync();
  const QPoint at = QCursor::pos();
  std::printf("%d %d\n", at.x(), at.y());
  return 0;
}

int printScreens() {
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect r = screen->geometry();
    std::printf("%dx%d+%d+%d\n", r.width(), r.height(), r.x(), r.y());
  }
  return 0;
}

int runHost(QGuiApplication& app, const QStringList& args) {
  if (args.size() != 3) return usage();
  HostWindow host;
  host.setTitle(QStringLiteral("e2e preview host"));
  host.resize(args[1].toInt(), args[2].toInt());
  host.setPosition(0, 0);
  host.show();
  std::printf("%llu\n", static_cast<unsigned long long>(host.winId()));
  std::fflush(stdout);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input] {
    char buffer[256];
    if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
      input.setEnabled(false);
      app.quit();
    }
  });
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) return usage();
  if (args[0] == QLatin1String("picture")) return makePicture(args);
  if (args[0] == QLatin1String("pixel")) return printPixel(args);
  if (args[0] == QLatin1String("shot")) return saveShot(args);
  if (args[0] == QLatin1String("changed")) return printChanged(args);
  if (args[0] == QLatin1String("host")) return runHost(app, args);
  if (args[0] == QLatin1String("pointer")) return movePointer(args);
  if (args[0] == QLatin1String("screens")) return printScreens();
  if (args[0] == QLatin1String("near")) return printNear(args);
  return usage();
}
