/*
 * Builds a zeroed image over a calloc block, which the image's cleanup function frees.
 */
#include "cleared_image.h"

#include <cstdlib>

namespace slideshow {

QImage clearedImage(QSize size, QImage::Format format) {
  if (size.isEmpty()) return {};
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  // Rows round up to whole 32-bit words: 3 pixels of 24 bits take 12 bytes.
  const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
  void* memory = std::calloc(size_t(size.height()), size_t(bytesPerLine));
  if (!memory) return {};
  QImage image(static_cast<uchar*>(memory), size.width(), size.height(), bytesPerLine, format,
               [](void* block) { std::free(block); }, memory);
  // A null image has not taken over the block.
  if (image.isNull()) std::free(memory);
  return image;
}

}  // namespace slideshow
