/*
 * Expands a one-row background to full height by repeated row copies; the row test decides between
 * repeating and treating the image as full size.
 */
#include "background_row.h"

#include <cstring>

namespace slideshow {

bool isBackgroundRow(const QImage& background, QSize size) {
  // A screen one pixel high fails this test, so its background counts as an ordinary full image.
  return !background.isNull() && background.height() == 1 && size.height() > 1 &&
         background.width() == size.width() && background.format() == QImage::Format_RGB32;
}

QImage fullBackground(const QImage& background, QSize size) {
  if (!isBackgroundRow(background, size)) return background;
  QImage full(size, QImage::Format_RGB32);
  if (full.isNull()) return full;
  copyBackground(background, full);
  return full;
}

bool copyBackground(const QImage& background, QImage& target) {
  const bool row = isBackgroundRow(background, target.size());
  if (row ? target.format() != QImage::Format_RGB32
          : background.size() != target.size() || background.format() != target.format())
    return false;
  const size_t bytes = size_t(target.width()) * size_t(target.depth() / 8);
  const uchar* source = background.constBits();
  // Stride 0 rereads the same row: at 1920 × 1080, its 7680 bytes are copied 1080 times.
  const qsizetype sourceStride = row ? 0 : background.bytesPerLine();
  // bits() detaches shared pixels first, so other images keep theirs.
  uchar* out = target.bits();
  const qsizetype stride = target.bytesPerLine();
  for (int y = 0; y < target.height(); ++y) std::memcpy(out + y * stride, source + y * sourceStride, bytes);
  return true;
}

}  // namespace slideshow
