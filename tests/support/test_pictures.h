#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>

// Pictures the tests build their fixtures from.
namespace support {

// A picture of one colour.
QImage solidPicture(QSize size, QRgb colour, QImage::Format format = QImage::Format_RGB32);

// Seeded noise, opaque (Format_RGB32) or with random alpha (premultiplied).
QImage noisePicture(QSize size, uint32_t seed, bool translucent = false);

// `image` in a file format Qt writes ("PNG", "BMP", "JPG", ...).
QByteArray encodedPicture(const QImage& image, const char* format);

}  // namespace support
