#pragma once

#include <QImage>
#include <QRgb>

// Two-colour gradient fills of the screen backgrounds.
//
// Every kind paints a number of bands ("steps"); step s of last step L has,
// per channel, c1 + (c2 − c1) × s ÷ L, multiplied first and rounded to the
// nearest integer with halves away from zero. Pixels are opaque. Positions
// are taken at pixel centres. The kinds:
//
//  0  left to right: 256 vertical bands, band i spans the columns
//     [i × W / 256, (i + 1) × W / 256) (integer division), so narrow images
//     skip bands and wide ones spread the remainder evenly.
//  1  top to bottom: the same with rows and H.
//  2  elliptic: 156 nested ellipses centred on the image, ellipse k
//     (k = 0…155) with semi-axes (5/8 W, 5/8 H) × (156 − k) / 156 and step k.
//     The largest reaches a quarter past the centre-to-edge distance on every
//     side, so the corners lie outside all ellipses and keep colour 1; the
//     smallest, around the centre, has colour 2. A pixel takes the innermost
//     ellipse containing its centre.
//  3  rectangular: 256 nested rectangles, rectangle k spanning
//     [k × W / 512, W − k × W / 512) × [k × H / 512, H − k × H / 512)
//     (integer division), step k; a pixel takes the innermost one.
//  4  mirrored rows: row y has step min(y, H − 1 − y) of last step
//     (H − 1) / 2, colour 1 on the top and bottom rows, colour 2 in the middle.
//  5  mirrored columns: the same with columns and W.
//  10 fan: the border is cut into 256 equal pieces per edge and each piece
//     is joined to the centre, a fan of 1024 triangles. A pixel takes the
//     piece its ray from the centre meets. Along the top edge the steps run
//     0…255 left to right, down the right edge 255…0, along the bottom edge
//     0…255 right to left, up the left edge 255…0: the fan is continuous,
//     colour 1 in the top-left and bottom-right corners, colour 2 in the other
//     two, and the halfway colour across the middle.
//  12 diagonal: 256 bands bounded by lines parallel to the diagonal from the
//     bottom-left to the top-right corner; step = ⌊128 × (x/W + y/H)⌋. The
//     first band is a triangle in the top-left corner (colour 1), the last a
//     triangle in the bottom-right corner (colour 2).
//  Any other kind paints as kind 1.
namespace slideshow {

// The kinds whose rows are all alike.
inline constexpr int kLeftToRight = 0;
inline constexpr int kMirroredColumns = 5;

// GradientStyle 1…8 → kind; any other number takes the first entry (kind 1).
int gradientKindForNumber(int number);

// Fills the whole image with the gradient of `kind` from colour1 to colour2
// (their alpha is ignored). Format_RGB32 and the ARGB32 formats are filled in
// place; any other format is filled as RGB32 and converted back.
void fillGradient(QImage& target, int kind, QRgb colour1, QRgb colour2);

// The plain per-pixel rule behind fillGradient: the step of pixel (x, y) on
// a width × height image, and the last step of the kind at that size. The
// fast fill must give exactly these; tests compare the two.
int gradientStep(int kind, int width, int height, int x, int y);
int gradientLastStep(int kind, int width, int height);

// Channel-wise colour of `step` out of `lastStep` (colour 1 when lastStep is 0),
// alpha 255.
QRgb gradientColour(QRgb colour1, QRgb colour2, int step, int lastStep);

}  // namespace slideshow
