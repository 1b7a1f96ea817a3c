/*
 * Estimates in 64-bit arithmetic what a still picture or an animation holds in memory, and tests
 * such an estimate against the budget, logging a refusal.
 */
#include "picture_budget.h"

#include "debug_log.h"

namespace slideshow {

qint64 pictureBytes(QSize size, QImage::Format format) {
  if (size.isEmpty()) return 0;
  const int depth = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
  // Rows are padded to 32 bits, as in a QImage: 5 pixels at 24 bits are 120 bits, so 16 bytes, not
  // 15.
  const qint64 bytesPerLine = ((qint64(size.width()) * depth + 31) / 32) * 4;
  return bytesPerLine * size.height();
}

qint64 decodeBytes(QSize size, QImage::Format readerFormat) {
  const qint64 output = pictureBytes(size, readerFormat);
  // A conversion between formats of one depth rewrites the pixels in place.
  const bool inPlace = readerFormat == QImage::Format_Invalid || QImage::toPixelFormat(readerFormat).bitsPerPixel() == 32;
  // At 64 bits a pixel both images count: 8 + 4 = 12 bytes a pixel.
  return inPlace ? output : output + pictureBytes(size, QImage::Format_ARGB32);
}

qint64 animationBytes(QSize canvas, QSize drawSize) {
  const qint64 frame = pictureBytes(canvas, QImage::Format_ARGB32);
  const qint64 scaled = pictureBytes(drawSize.isEmpty() ? canvas : drawSize, QImage::Format_ARGB32_Premultiplied);
  return 2 * frame + 4 * scaled;
}

bool withinByteBudget(qint64 bytes, const QString& what, const PictureBudget& budget, QString* reason) {
  if (bytes <= budget.bytes) return true;
  // The need rounds up and the limit down, so one byte over 512 MB reads as 513 against 512.
  const QString why = QStringLiteral("%1 needs %2 MB, more than the %3 MB a picture may take")
                          .arg(what)
                          .arg((bytes + (1 << 20) - 1) >> 20)
                          .arg(budget.bytes >> 20);
  platform::DebugLog(QStringLiteral("Picture skipped: ") + why);
  if (reason) *reason = why;
  return false;
}

}  // namespace slideshow
