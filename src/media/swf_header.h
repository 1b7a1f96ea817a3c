#pragma once

#include <QByteArray>
#include <QSize>

namespace media {

// The frame size of a Flash movie, read from the start of its file: the
// signature, then from byte 8 the RECT of the stage in twips. "CWS" movies
// are zlib-compressed from byte 8 on; any other signature is read as stored.
class SwfHeader {
 public:
  // The bytes a RECT can take at most: 5 bits of Nbits and four 31-bit values.
  static constexpr int kRectBytes = 17;

  // Width = Xmax / 20 and height = Ymax / 20 (twips to pixels). A movie too
  // short for its RECT, an Nbits of 31 or a "CWS" body that does not inflate
  // gives 0 × 0. Never reads past the end of `movie`.
  static QSize naturalSize(const QByteArray& movie);

  // A size larger than the screen on either axis becomes the largest size
  // with its aspect that fits (a damaged header can claim millions of pixels).
  static QSize clampedToScreen(QSize natural, QSize screen);

  // The RECT bytes: bytes 8–24 as stored, or the first 17 inflated bytes of a
  // "CWS" body (fewer when the movie is shorter). Empty when inflating fails.
  static QByteArray rectBytes(const QByteArray& movie);
};

}  // namespace media
