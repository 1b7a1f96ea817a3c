/*
 * Makes single-colour pictures in memory and encodes images through an in-memory buffer, so
 * fixtures need no files on disk.
 */
#include "test_pictures.h"

#include <QBuffer>

namespace support {

QImage solidPicture(QSize size, QRgb colour, QImage::Format format) {
  QImage image(size, format);
  image.fill(colour);
  return image;
}

QByteArray encodedPicture(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

}  // namespace support
