/*
 * Recolours, keys, masks and outlines a QImage in place through its raw 32-bit pixels. The
 * functions that touch pixels first leave on a null image and convert other layouts, because the
 * helpers cast scan lines to QRgb without checking. The outline helpers clip to the image, so a
 * rectangle may lie partly or wholly outside it.
 */
#include "picture_effects.h"

#include <algorithm>

namespace slideshow {
namespace {

// The treatments work on 32-bit pixels with straight alpha; an opaque
// picture may stay RGB32 (its alpha byte is 0xFF either way).
void makeStraight32(QImage& picture) {
  if (picture.format() != QImage::Format_ARGB32 && picture.format() != QImage::Format_RGB32) {
    picture = std::move(picture).convertToFormat(QImage::Format_ARGB32);
  }
}

// The image must already have 32-bit pixels. scanLine() detaches a shared QImage, so other copies
// keep their pixels.
template <typename PixelFn>
void forEachPixel(QImage& image, PixelFn fn) {
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = fn(line[x]);
  }
}

// Both ends are inclusive; x0 > x1 after clipping means nothing of the span is on the image.
void fillSpan(QImage& image, int y, int x0, int x1, QRgb raw) {
  if (y < 0 || y >= image.height()) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, image.width() - 1);
  if (x0 > x1) return;
  auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
  std::fill(line + x0, line + x1 + 1, raw);
}

void fillColumn(QImage& image, int x, int y0, int y1, QRgb raw) {
  if (x < 0 || x >= image.width()) return;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, image.height() - 1);
  for (int y = y0; y <= y1; ++y) reinterpret_cast<QRgb*>(image.scanLine(y))[x] = raw;
}

}  // namespace

int greyLevel(QRgb pixel) {
  // Tenths, exactly: 0.3 b + 0.6 g + 0.1 r = (3 b + 6 g + r) / 10.
  const int tenths = 3 * qBlue(pixel) + 6 * qGreen(pixel) + qRed(pixel);
  int grey = tenths / 10;
  const int rest = tenths % 10;
  // A sum of 15 gives 1 rest 5 and goes up to 2; 25 gives 2 rest 5 and stays 2. The weights add up
  // to 10, so white gives 2550 / 10 = 255 and the result never exceeds a byte.
  if (rest > 5 || (rest == 5 && grey % 2 == 1)) ++grey;
  return grey;
}

void applyEffects(QImage& picture, int imageFlags) {
  if (picture.isNull()) return;
  makeStraight32(picture);
  const bool horizontal = imageFlags & kFlipHorizontal;
  const bool vertical = imageFlags & kFlipVertical;
  if (horizontal || vertical) picture = std::move(picture).mirrored(horizontal, vertical);
  if (imageFlags & kGreyScale) {
    forEachPixel(picture, [](QRgb pixel) {
      const int grey = greyLevel(pixel);
      return qRgba(grey, grey, grey, qAlpha(pixel));
    });
  }
}

void applyColorKey(QImage& picture, QRgb transparent, QRgb background) {
  if (picture.isNull()) return;
  // RGB32 would ignore the zero alpha, so unlike in applyEffects only ARGB32 will do.
  if (picture.format() != QImage::Format_ARGB32) {
    picture = std::move(picture).convertToFormat(QImage::Format_ARGB32);
  }
  const QRgb key = transparent & RGB_MASK;
  const QRgb replacement = background & RGB_MASK;  // alpha 0
  forEachPixel(picture, [key, replacement](QRgb pixel) { return (pixel & RGB_MASK) == key ? replacement : pixel; });
}

void applyMask(QImage& picture, const QImage& mask, bool makeOpaqueFirst) {
  if (picture.isNull()) return;
  if (picture.format() != QImage::Format_ARGB32) {
    picture = std::move(picture).convertToFormat(QImage::Format_ARGB32);
  }
  QImage levels;
  if (!mask.isNull()) {
    levels = mask.convertToFormat(QImage::Format_RGB32);
    if (levels.size() != picture.size()) {
      levels = levels.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
  }
  const int width = picture.width();
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const auto* maskLine = levels.isNull() ? nullptr : reinterpret_cast<const QRgb*>(levels.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      int alpha = makeOpaqueFirst ? 255 : qAlpha(line[x]);
      // Alpha 200 under a mask byte of 120 becomes 120; under 230 it stays 200. Of the results,
      // 251 is then raised to 255 and 250 is kept.
      alpha = std::min(alpha, maskLine ? qBlue(maskLine[x]) : 0);
      if (alpha > 250) alpha = 255;
      line[x] = (line[x] & RGB_MASK) | (QRgb(alpha) << 24);
    }
  }
}

void drawOutline(QImage& image, const QRect& edges, QRgb colour) {
  if (image.isNull() || edges.width() <= 0 || edges.height() <= 0) return;
  if (image.depth() != 32) {
    image = std::move(image).convertToFormat(QImage::Format_ARGB32);
  }
  // Premultiplied images store colours already scaled by alpha, and the fills overwrite without
  // blending, so the raw value must match the format.
  const QRgb raw = image.format() == QImage::Format_ARGB32_Premultiplied ? qPremultiply(colour) : colour;
  const int left = edges.x();
  const int top = edges.y();
  const int right = left + edges.width() - 1;  // last column
  const int bottom = top + edges.height() - 1;  // last row
  fillSpan(image, top, left, right, raw);
  fillSpan(image, bottom, left, right, raw);
  fillColumn(image, left, top, bottom, raw);
  fillColumn(image, right, top, bottom, raw);
}

void drawWhiteBorder(QImage& image, const QRect& pictureRect) {
  for (int i = 1; i <= kWhiteBorderWidth; ++i) {
    // A picture 100 wide at x = 50 ends at column 149. With i = 1 the outline has x = 49 and width
    // 102, so it falls on columns 49 and 150 and covers no picture pixel.
    drawOutline(image, pictureRect.adjusted(-i, -i, i, i), kBorderWhite);
  }
}

}  // namespace slideshow
