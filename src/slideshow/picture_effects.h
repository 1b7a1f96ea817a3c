#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

// The per-item picture treatments: flips, grey scale, colour key, mask and
// the white border. Rectangles run from (left, top) to (right, bottom)
// exclusive and travel as QRect position and size.
namespace slideshow {

// Bits of an item's ImageFlags.
enum ImageFlag : int {
  kFlipHorizontal = 1,
  kFlipVertical = 2,
  kGreyScale = 4,
  kWhiteBorder = 8,
};
// The flags that change the picture's own pixels (the border is drawn around it).
inline constexpr int kPixelEffects = kFlipHorizontal | kFlipVertical | kGreyScale;

// The white border: this many one-pixel outlines around the picture.
inline constexpr int kWhiteBorderWidth = 20;
inline constexpr QRgb kBorderWhite = 0xFFFFFFFF;

// round(0.3 × blue + 0.6 × green + 0.1 × red), halves to even like every
// other rounding of the show.
int greyLevel(QRgb pixel);

// Flips (horizontal, then vertical) and grey scale, as the flags ask; alpha
// is kept. The picture ends as Format_ARGB32, or Format_RGB32 when it was.
void applyEffects(QImage& picture, int imageFlags);

// Every pixel whose colour equals `transparent` (alpha ignored) becomes
// `background` with alpha 0, so that linear scaling fades the picture's edge
// towards the background. The picture ends as Format_ARGB32.
void applyColorKey(QImage& picture, QRgb transparent, QRgb background);

// Each pixel's alpha becomes min(alpha, the blue byte of the mask scaled to
// the picture's size with linear filtering); alphas above 250 become 255.
// `makeOpaqueFirst` sets every alpha to 255 before. A null mask reads as all
// black: the picture becomes fully transparent. Ends as Format_ARGB32.
void applyMask(QImage& picture, const QImage& mask, bool makeOpaqueFirst);

// The one-pixel outline of `edges` (its first and last columns and rows),
// clipped to the image.
void drawOutline(QImage& image, const QRect& edges, QRgb colour);

// The 20 white outlines around a picture at `pictureRect`: for i = 1…20 the
// outline of (L − i, T − i, R + i, B + i).
void drawWhiteBorder(QImage& image, const QRect& pictureRect);

}  // namespace slideshow
