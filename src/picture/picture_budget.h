#pragma once

#include <QImageReader>
#include <QSize>
#include <QtGlobal>

namespace slideshow {

// The largest picture the show decodes, in pixels. Sizes are read from the
// header first, so a small file that claims a huge picture (a decompression
// bomb) is refused before anything is allocated.
inline constexpr qint64 kMaxPicturePixels = 100'000'000;

// Qt may hold 16-bit pictures at 8 bytes a pixel before converting them.
inline constexpr qint64 kMaxBytesPerPixel = 8;

// QImageReader's allocation limit is one process-wide value: it is set once
// to what the largest allowed picture needs. A tighter per-picture value
// would stay behind and refuse the next, larger, picture; the header sizes
// are checked against the budget before every read instead.
inline void limitImageReaderAllocations() {
  QImageReader::setAllocationLimit(int(kMaxPicturePixels * kMaxBytesPerPixel / (1024 * 1024) + 1));
}

// Not empty and at most kMaxPicturePixels.
inline bool withinPictureBudget(QSize size) {
  return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= kMaxPicturePixels;
}

}  // namespace slideshow
