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

// The DCT scales the decoder may use: 1/1, 1/2, 1/4, 1/8 (5/8 and 3/4 decode
// slower than full size). Returns the denominator of the smallest scale whose
// upright size still covers `cover` in both directions; 1 for an empty cover.
int jpegScaleDenominator(QSize upright, QSize cover);
// A size after DCT scaling by 1/denominator (rounded up, as the decoder does).
QSize jpegScaledSize(QSize size, int denominator);

// The picture upright, opaque, Format_RGB32, decoded at the scale above.
// nullopt for a damaged or cut-off stream; the caller checks the budget.
std::optional<QImage> decodeJpeg(const QByteArray& bytes, const JpegHeader& header, QSize cover);

}  // namespace slideshow
