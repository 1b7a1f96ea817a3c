#pragma once

#include <QImage>

namespace slideshow {

// Colour and alpha of content rendered twice, once over opaque black and
// once over opaque white: the red channels give the alpha (255 − (white −
// black)), the black rendering divided by the alpha gives the straight
// colour. Works over the smallest width and height of the three pictures;
// `target` becomes Format_ARGB32 (straight alpha), keeping its size.
// A pixel darker over white than over black cannot come from one content;
// it is taken as opaque. Colours are held at 255 where the green or blue
// channel alone differs between the renderings.
void MergeBlackWhite(QImage& target, const QImage& black, const QImage& white);

}  // namespace slideshow
