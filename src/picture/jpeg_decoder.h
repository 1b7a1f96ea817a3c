#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace slideshow {

struct JpegHeader {
  QSize stored;         // as encoded
  int orientation = 1;  // EXIF orientation, 1–8
  bool cmyk = false;    // CMYK or YCCK colours
  QSize upright() const;
};

// The frame header and the Exif orientation, without decoding pixels; nullopt
// when the bytes do not start a readable JPEG.
std::optional<JpegHeader> readJpegHeader(const QByteArray& bytes);

// The decoder scales by eighths in its DCT: 1/8, 2/8 … 8/8. Returns the
// numerator of the smallest scale whose upright size still covers `cover` in
// both directions (a decode buffer no larger than needed); 8 for an empty
// cover.
int jpegScaleEighths(QSize upright, QSize cover);
// A size after DCT scaling by eighths/8 (rounded up, as the decoder does).
QSize jpegScaledSize(QSize size, int eighths);

// The picture upright, opaque, Format_RGB32, decoded at the scale above.
// nullopt for a damaged or cut-off stream; the caller checks the budget.
std::optional<QImage> decodeJpeg(const QByteArray& bytes, const JpegHeader& header, QSize cover);

}  // namespace slideshow
