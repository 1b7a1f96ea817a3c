#pragma once

#include "picture_decoder.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

struct avifImage;

namespace slideshow {

// AVIF pictures, read with libavif (dav1d underneath).
class AvifDecoder {
 public:
  // The picture's size as shown (after its rotation), from the container's
  // boxes alone; nullopt when they cannot be read.
  static std::optional<QSize> peekSize(const QByteArray& bytes);

  // The first picture turned and mirrored as the file says, at 8 bits, its
  // colours in sRGB, alpha kept; an opaque one larger than `cover` comes
  // reduced to it. The size is held to the budget before anything is decoded.
  static std::optional<DecodedPicture> decode(const QByteArray& bytes, QSize cover, const PictureBudget& budget,
                                              QString* reason);

  // What the still path and the frames of a sequence share: the image's
  // pixels as 8-bit 0xAARRGGBB rows into `into`, and a picture turned and
  // mirrored as the image's transform flags say.
  static bool toArgb(avifImage* image, uchar* into, qsizetype rowBytes);
  static QImage orient(QImage picture, const avifImage* image);
  // The image's size as shown, after its rotation.
  static QSize shownSize(const avifImage* image);
};

}  // namespace slideshow
