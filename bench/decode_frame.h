#pragma once

// The two ways of turning a JPEG photo into the picture shown on a screen in
// mode 0 (fitted, centred), used by the decode benchmark and the peak-memory
// program.

#include "picture_decoder.h"
#include "placement.h"
#include "random.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace bench {

// The decoder's way: the size from the header, the picture rectangle from
// it, a DCT-scaled decode that still covers the rectangle, then one smooth
// scale into it.
inline QImage oursFrame(const QByteArray& jpeg, QSize screen) {
  platform::Random random(1);
  const auto size = slideshow::peekPictureSize(jpeg, ".JPG");
  if (!size) return {};
  const QRect rect = slideshow::placePicture(slideshow::kSizeFit, screen, *size, random);
  const auto picture = slideshow::decodePicture(jpeg, ".JPG", rect.size(), 0);
  if (!picture) return {};
  return picture->image.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The obvious way: decode everything with Qt's reader, then scale smoothly.
inline QImage obviousFrame(const QByteArray& jpeg, QSize screen) {
  QByteArray bytes = jpeg;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const QImage full = QImageReader(&buffer, "jpeg").read();
  if (full.isNull()) return {};
  platform::Random random(1);
  const QRect rect = slideshow::placePicture(slideshow::kSizeFit, screen, full.size(), random);
  return full.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace bench
