#pragma once

#include "picture_decoder.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace slideshow {

// HEIC and HEIF photos (and AVIF through the same container reader, for the
// bench's comparison), read with libheif.
class HeifDecoder {
 public:
  // The primary picture's size as shown (after its rotation), from the
  // container's boxes alone; nullopt when they cannot be read.
  static std::optional<QSize> peekSize(const QByteArray& bytes);

  // The primary picture upright and mirrored as the file says, at 8 bits,
  // its colours in sRGB, alpha kept; an opaque one larger than `cover` comes
  // reduced to it. A stored thumbnail is taken instead where it still covers
  // `cover`. The size is held to the budget before anything is decoded.
  static std::optional<DecodedPicture> decode(const QByteArray& bytes, QSize cover, const PictureBudget& budget,
                                              QString* reason);
};

}  // namespace slideshow
