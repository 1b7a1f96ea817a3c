#pragma once

#include "picture_decoder.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace slideshow {

// JPEG XL pictures (bare codestreams and the boxed container), read with libjxl.
class JpegXlDecoder {
 public:
  // The picture's size as shown (after its orientation), from the basic
  // header alone; nullopt when it cannot be read.
  static std::optional<QSize> peekSize(const QByteArray& bytes);

  // The picture (the first frame of an animation) turned as its orientation
  // says, at 8 bits, its colours in sRGB, alpha kept; an opaque one larger
  // than `cover` comes reduced to it. The size is held to the budget before
  // anything is decoded.
  static std::optional<DecodedPicture> decode(const QByteArray& bytes, QSize cover, const PictureBudget& budget,
                                              QString* reason);
};

}  // namespace slideshow
