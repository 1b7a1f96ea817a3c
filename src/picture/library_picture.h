#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>

namespace slideshow {

// What the HEIF, AVIF and JPEG XL decoders do alike once the library has
// handed over the whole picture: reduce it to the rectangle it will cover and
// bring its colours to sRGB.
class LibraryPicture {
 public:
  // Writes row y of the picture as 0xAARRGGBB pixels (straight alpha).
  using RowSource = std::function<void(int y, uint32_t* row)>;

  // The picture of `size` from a library's rows: an opaque one larger than
  // `cover` in both directions goes straight through the area reduction, one
  // row at a time, so its full size is never held a second time; anything
  // else becomes a whole image, Format_ARGB32 with `alpha`, else RGB32.
  // A null image when memory is short.
  static QImage fromRows(QSize size, bool alpha, QSize cover, const RowSource& source);

  // The picture converted from the colour profile `icc` to sRGB, where Qt
  // reads the profile; as it is without a profile or with one Qt cannot use.
  static QImage toSrgb(QImage picture, const QByteArray& icc);
};

}  // namespace slideshow
