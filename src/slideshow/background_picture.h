#pragma once

#include <QImage>
#include <QSize>

// The package's background picture, drawn over the gradient (or desktop
// copy) of every screen background.
namespace slideshow {

// BackImagePlacement codes; below 0 counts as tile, above 3 as fill.
enum BackgroundPlacement : int {
  kBackgroundTile = 0,
  kBackgroundFit = 1,
  kBackgroundCentre = 2,
  kBackgroundFill = 3,
};

// The picture prepared once for repeated drawing (the backgrounds may be
// renewed before every item):
// - tile and centre draw it at natural size, blended with its own alpha, so
//   transparent parts show what lies beneath;
// - fit and fill (and centre when the picture is too large) draw it scaled
//   into fitRect / fillRect with linear filtering, alpha reset to 255 first.
class BackgroundPicture {
 public:
  BackgroundPicture() = default;
  // A null or empty picture draws nothing.
  explicit BackgroundPicture(const QImage& picture);

  bool isNull() const { return natural_.isNull(); }
  QSize size() const { return natural_.size(); }

  void drawOnto(QImage& target, int placement) const;

 private:
  void drawTiled(QImage& target) const;
  void drawScaled(QImage& target, const QRect& rect) const;

  QImage natural_;  // RGB32 when opaque, else ARGB32_Premultiplied
  QImage opaque_;   // RGB32, the picture's colours with alpha 255
};

// Draws `picture` onto `target` with `placement` (see BackgroundPicture).
void drawBackgroundPicture(QImage& target, const QImage& picture, int placement);

}  // namespace slideshow
