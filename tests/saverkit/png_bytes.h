#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>

// The bytes of a PNG file of one colour: the pictures of the test packages.
inline QByteArray png(QSize size, QRgb colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}
