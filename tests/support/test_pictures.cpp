/*
 * Fills pictures in memory, from one colour or a seeded generator, and encodes them without
 * touching the disk.
 */
#include "test_pictures.h"

#include <QBuffer>

#include <random>

namespace support {

QImage solidPicture(QSize size, QRgb colour, QImage::Format format) {
  QImage image(size, format);
  image.fill(colour);
  return image;
}

QImage noisePicture(QSize size, uint32_t seed, bool translucent) {
  std::mt19937 random(seed);
  QImage image(size, translucent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const int a = translucent ? int(random() % 256) : 255;
      // A premultiplied channel may not exceed its alpha: a = 100 draws from 0 to 100, a = 0 draws
      // nothing.
      const auto channel = [&] { return a == 0 ? 0 : int(random() % uint32_t(a + 1)); };
      // Separate declarators fix the drawing order; as arguments of qRgba it would be unspecified,
      // and one seed could give different pictures.
      const int r = channel(), g = channel(), b = channel();
      line[x] = qRgba(r, g, b, a);
    }
  }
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
