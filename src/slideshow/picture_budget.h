#pragma once

#include <QSize>
#include <QtGlobal>

namespace slideshow {

// The largest picture the show decodes, in pixels. Sizes are read from the
// header first, so a small file that claims a huge picture (a decompression
// bomb) is refused before anything is allocated.
inline constexpr qint64 kMaxPicturePixels = 100'000'000;

// Not empty and at most kMaxPicturePixels.
inline bool withinPictureBudget(QSize size) {
  return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= kMaxPicturePixels;
}

}  // namespace slideshow
