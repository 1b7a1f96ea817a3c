#include "background_picture.h"

#include "placement.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace slideshow {
namespace {

// The picture's own colours at alpha 255 (straight colours, so a pixel that
// was transparent shows the colour it carried, not black).
QImage opaqueCopy(const QImage& picture) {
  if (!picture.hasAlphaChannel()) return picture.convertToFormat(QImage::Format_RGB32);
  QImage copy = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < copy.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(copy.scanLine(y));
    for (int x = 0; x < copy.width(); ++x) row[x] |= 0xFF000000u;
  }
  copy.reinterpretAsFormat(QImage::Format_RGB32);
  return copy;
}

}  // namespace

BackgroundPicture::BackgroundPicture(const QImage& picture) {
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return;
  natural_ = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                               : QImage::Format_RGB32);
  opaque_ = opaqueCopy(picture);
}

void BackgroundPicture::drawOnto(QImage& target, int placement) const {
  if (isNull() || target.isNull()) return;
  const int W = target.width();
  const int H = target.height();
  const int w = natural_.width();
  const int h = natural_.height();
  if (placement < kBackgroundFit) {
    drawTiled(target);
  } else if (placement == kBackgroundFit) {
    drawScaled(target, fitRect(W, H, w, h));
  } else if (placement == kBackgroundCentre) {
    // Division truncates towards zero: a picture one pixel larger than the
    // surface still counts as fitting and is drawn at 0.
    const int left = (W - w) / 2;
    const int top = (H - h) / 2;
    if (left >= 0 && top >= 0) {
      QPainter painter(&target);
      painter.drawImage(QPoint(left, top), natural_);
    } else {
      drawScaled(target, fitRect(W, H, w, h));
    }
  } else {
    drawScaled(target, fillRect(W, H, w, h));
  }
}

// Tiles at x = 0, w, 2w, … and y = 0, h, 2h, …: one strip of tiles across the
// surface is built once by copying rows, then drawn down the surface, so a
// tiny tile costs no more than a large one.
void BackgroundPicture::drawTiled(QImage& target) const {
  const int W = target.width();
  const int w = natural_.width();
  const int stripHeight = std::min(natural_.height(), target.height());
  QImage strip(W, stripHeight, natural_.format());
  for (int y = 0; y < stripHeight; ++y) {
    const auto* source = reinterpret_cast<const uint32_t*>(natural_.constScanLine(y));
    auto* row = reinterpret_cast<uint32_t*>(strip.scanLine(y));
    for (int x = 0; x < W; x += w) std::memcpy(row + x, source, size_t(std::min(w, W - x)) * 4);
  }
  QPainter painter(&target);
  for (int y = 0; y < target.height(); y += natural_.height()) painter.drawImage(QPoint(0, y), strip);
}

void BackgroundPicture::drawScaled(QImage& target, const QRect& rect) const {
  QPainter painter(&target);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(rect), opaque_, QRectF(opaque_.rect()));
}

void drawBackgroundPicture(QImage& target, const QImage& picture, int placement) {
  BackgroundPicture(picture).drawOnto(target, placement);
}

}  // namespace slideshow
