#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Pictures the tests build their fixtures from.
namespace support {

// A picture of one colour.
QImage solidPicture(QSize size, QRgb colour, QImage::Format format = QImage::Format_RGB32);

// `image` in a file format Qt writes ("PNG", "BMP", "JPG", ...).
QByteArray encodedPicture(const QImage& image, const char* format);

}  // namespace support
