// screenshot: saves the whole of the current X display to a PNG.
//
//   screenshot OUT.png
//
// The demo and the end-to-end tests use it to see what the saver shows.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
    std::fprintf(stderr, "usage: screenshot OUT.png\n");
    return 2;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    std::fprintf(stderr, "screenshot: no screen\n");
    return 1;
  }
  // Window 0 is the root window: everything on the display.
  const QPixmap shot = screen->grabWindow(0);
  if (shot.isNull()) {
    std::fprintf(stderr, "screenshot: the display could not be grabbed\n");
    return 1;
  }
  if (!shot.save(args.first(), "PNG")) {
    std::fprintf(stderr, "screenshot: cannot write %s\n", qPrintable(args.first()));
    return 1;
  }
  std::printf("%s: %dx%d\n", qPrintable(args.first()), shot.width(), shot.height());
  return 0;
}
