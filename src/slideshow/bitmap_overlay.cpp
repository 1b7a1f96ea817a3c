/*
 * Holds a positioned picture and puts it on a frame, either blended by QPainter or as a textured
 * quad on a hardware canvas. Both routes place it by GetBounds, so they cover the same rectangle.
 */
#include "bitmap_overlay.h"

#include "hardware_canvas.h"

#include <QPainter>

namespace slideshow {

void TBitmapOverlay::SetBounds(const QRect& bounds) {
  X = bounds.x();
  Y = bounds.y();
  if (bounds.isEmpty()) {
    Bitmap = QImage();
    return;
  }
  Bitmap = QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised pixels, so it must be cleared; it is null if the allocation
  // failed.
  if (!Bitmap.isNull()) Bitmap.fill(0);
}

void TBitmapOverlay::assign(const QImage& picture, int x, int y) {
  X = x;
  Y = y;
  const bool kept = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied;
  Bitmap = kept ? picture : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TBitmapOverlay::clear() {
  Bitmap = QImage();
  X = 0;
  Y = 0;
}

void TBitmapOverlay::DrawTo(QImage& target) const {
  if (isEmpty() || target.isNull() || !GetBounds().intersects(target.rect())) return;
  QPainter painter(&target);
  painter.drawImage(X, Y, Bitmap);
}

void TBitmapOverlay::DrawTexture(HardwareCanvas* canvas, const QString& textureName, QImage& target) const {
  const int texture = canvas ? canvas->indexOfTexture(textureName) : -1;
  if (texture < 0) {
    DrawTo(target);
    return;
  }
  // QRectF corners lie at X + Width and Y + Height, where QRect's would fall one pixel short: X 10
  // and width 100 give 110, not 109.
  const QRectF bounds(GetBounds());
  const HardwareCanvas::Corners corners = {bounds.topLeft(), bounds.topRight(), bounds.bottomRight(),
                                           bounds.bottomLeft()};
  canvas->drawTexturedQuad(texture, QRectF(QPointF(0, 0), QSizeF(Bitmap.size())), corners,
                           {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, true);
}

}  // namespace slideshow
