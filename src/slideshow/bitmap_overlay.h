#pragma once

#include <QImage>
#include <QRect>
#include <QString>

namespace slideshow {

class HardwareCanvas;

// A positioned 32-bit picture over the frame: the logo, the item label, the
// news band and the artwork of the animated overlays. The picture is
// premultiplied (Format_ARGB32_Premultiplied, or Format_RGB32 when every
// pixel is opaque), so blending it is one pass over its own rectangle.
class TBitmapOverlay {
 public:
  QImage Bitmap;
  int X = 0;
  int Y = 0;

  int Width() const { return Bitmap.width(); }
  int Height() const { return Bitmap.height(); }
  bool isEmpty() const { return Bitmap.isNull() || Bitmap.width() == 0 || Bitmap.height() == 0; }
  QRect GetBounds() const { return QRect(X, Y, Width(), Height()); }

  // Resizes the picture to the rectangle (cleared to transparent black) and
  // moves to its top-left corner.
  void SetBounds(const QRect& bounds);
  // Holds `picture` at (x, y), converted once to a premultiplied format.
  void assign(const QImage& picture, int x, int y);
  void clear();

  // Blends the picture onto the target at (X, Y); only the part inside the
  // target is touched.
  void DrawTo(QImage& target) const;
  // On a screen drawn by its hardware canvas: the texture of that name as a
  // quad over GetBounds. Elsewhere (no canvas, or no such texture): DrawTo.
  void DrawTexture(HardwareCanvas* canvas, const QString& textureName, QImage& target) const;
};

}  // namespace slideshow
