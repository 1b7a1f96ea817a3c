/*
 * Paints a synthetic picture pixel by pixel, then hands it out as an image or as JPEG bytes in
 * memory; its noise starts from a fixed seed, so runs work on the same pixels.
 */
#pragma once

// The photo the decode benchmarks work on: 6000 × 4000, quality 90, made of
// smooth gradients, grain and soft shapes so that it compresses and scales
// like a camera picture rather than a flat test card.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <cmath>
#include <cstdint>

namespace bench {

inline constexpr QSize kPhotoSize(6000, 4000);

inline QImage makePhotoImage(QSize size = kPhotoSize) {
  QImage image(size, QImage::Format_RGB32);
  uint32_t seed = 12345;
  const double w = size.width(), h = size.height();
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      // The seed wraps modulo 2^32, which leaves its low bits with short cycles, so the grain
      // takes five of the top bits: 0 to 31, shifted to -16 to 15.
      const int grain = int((seed >> 24) & 31) - 16;
      const double fx = x / w, fy = y / h;
      const int r = int(128 + 100 * std::sin(fx * 7 + fy * 3)) + grain;
      const int g = int(128 + 90 * std::cos(fx * 4 - fy * 5)) + grain;
      const int b = int(128 + 80 * std::sin(fx * fy * 11 + 1)) + grain;
      line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
    }
  }
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 60; ++i) {
    painter.setPen(QPen(QColor::fromHsv((i * 53) % 360, 90, 60), 6));
    painter.setBrush(QColor::fromHsv((i * 37) % 360, 180, 200));
    // Multiplying and wrapping scatters the centres, so neither side may be zero. At full size, i
    // = 7 gives centre (979, 291) and radii 78 and 156.
    painter.drawEllipse(QPointF((i * 997) % size.width(), (i * 613) % size.height()),
                        w * (0.013 + (i % 7) * 0.01), h * (0.015 + (i % 5) * 0.012));
  }
  painter.end();
  return image;
}

inline QByteArray makePhotoJpeg(QSize size = kPhotoSize) {
  const QImage image = makePhotoImage(size);
  QByteArray bytes;
  // The buffer writes straight into bytes, which therefore has to outlive it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(90);
  writer.write(image);
  return bytes;
}

}  // namespace bench
