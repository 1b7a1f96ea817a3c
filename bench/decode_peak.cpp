// One photo decode per process, for comparing peak memory (see decode_peak.sh):
//   decode_peak make PHOTO.jpg            writes the benchmark photo
//   decode_peak ours|obvious PHOTO.jpg W H   turns it into the frame of a W × H screen
#include "bench_photo.h"
#include "decode_frame.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "make") == 0) {
    QFile file(QString::fromLocal8Bit(argv[2]));
    const QByteArray photo = bench::makePhotoJpeg();
    return file.open(QIODevice::WriteOnly) && file.write(photo) == photo.size() ? 0 : 1;
  }
  const bool ours = argc == 5 && std::strcmp(argv[1], "ours") == 0;
  const bool obvious = argc == 5 && std::strcmp(argv[1], "obvious") == 0;
  if (!ours && !obvious) {
    std::fprintf(stderr, "usage: %s make PHOTO | (ours|obvious) PHOTO WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[2]));
  if (!file.open(QIODevice::ReadOnly)) return 1;
  // The show holds a picture's bytes in memory before decoding it; both ways start from there.
  const QByteArray bytes = file.readAll();
  const QSize screen(std::atoi(argv[3]), std::atoi(argv[4]));
  const QImage frame = ours ? bench::oursFrame(bytes, screen) : bench::obviousFrame(bytes, screen);
  if (frame.isNull()) return 1;
  std::printf("%s: frame %d x %d\n", argv[1], frame.width(), frame.height());
  return 0;
}
