/*
 * Recovers straight colour and alpha, pixel by pixel, from two opaque renderings and writes them
 * into the target. Both renderings are first brought to a 32-bit format, so their scan lines can
 * be read as QRgb.
 */
#include "merge_black_white.h"

#include <algorithm>

namespace slideshow {
namespace {

QImage readable(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return image;  // opaque renderings read alike in all three
    default: return image.convertToFormat(QImage::Format_RGB32);
  }
}

// Undoes the blend over black with integer division, so alpha must not be 0: value 100 at alpha
// 200 gives 25500 / 200 = 127.
uint32_t channel(uint32_t value, int alpha) { return std::min<uint32_t>(value * 255 / uint32_t(alpha), 255); }

}  // namespace

void MergeBlackWhite(QImage& target, const QImage& black, const QImage& white) {
  if (target.format() != QImage::Format_ARGB32) target.convertTo(QImage::Format_ARGB32);
  const QImage overBlack = readable(black);
  const QImage overWhite = readable(white);
  const int width = std::min({target.width(), overBlack.width(), overWhite.width()});
  const int height = std::min({target.height(), overBlack.height(), overWhite.height()});
  for (int y = 0; y < height; ++y) {
    const auto* b = reinterpret_cast<const QRgb*>(overBlack.constScanLine(y));
    const auto* w = reinterpret_cast<const QRgb*>(overWhite.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // Red 100 over black and 155 over white give 255 - 55 = 200.
      const int alpha = 255 - std::max(0, qRed(w[x]) - qRed(b[x]));
      // Fully transparent pixels carry no colour, and channel() would divide by zero.
      if (alpha == 0) {
        out[x] = 0;
        continue;
      }
      out[x] = qRgba(int(channel(qRed(b[x]), alpha)), int(channel(qGreen(b[x]), alpha)),
                     int(channel(qBlue(b[x]), alpha)), alpha);
    }
  }
}

}  // namespace slideshow
