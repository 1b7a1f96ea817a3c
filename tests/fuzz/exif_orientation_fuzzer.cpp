// Feeds arbitrary bytes to the Exif orientation reader as the segments after a
// JPEG's start-of-image marker, then turns a small picture by what it found.
#include "exif_orientation.h"

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>

using namespace slideshow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray jpeg("\xFF\xD8", 2);
  jpeg.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const int orientation = jpegExifOrientation(jpeg);
  if (orientation < 1 || orientation > 8) __builtin_trap();

  static const QImage stored = [] {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
  }();
  const QImage upright = applyOrientation(stored, orientation);
  if (upright.size() != orientedSize(stored.size(), orientation)) __builtin_trap();
  return 0;
}
