#pragma once

#include "random.h"

#include <QRect>
#include <QSize>

// Where a picture of w × h goes on a W × H screen. Rectangles run from
// (left, top) to (right, bottom) exclusive; QRect carries them as position
// and size (QRect::right() is the last pixel column, left + width − 1).
namespace slideshow {

// Size-and-position codes of the setting "Stretch" and of an item's SizeMode.
enum SizeMode : int {
  kSizeFit = 0,
  kSizeStretch = 1,
  kSizeNaturalCentred = 2,
  kSizeNaturalRandom = 3,
  kSizeFitBigCentred = 4,
  kSizeFitBigRandom = 5,
  kSizeFill = 6,
};

// The largest rectangle with the picture's aspect inside W × H, centred;
// the whole area when any size is 0. Halves round to even.
QRect fitRect(int W, int H, int w, int h);
// The smallest rectangle with the picture's aspect covering W × H, centred;
// left and top may be negative.
QRect fillRect(int W, int H, int w, int h);

// The picture rectangle of `mode` (any value; unknown codes fit at a random
// place in the free band). Random positions come from `random`. The picture
// must not be empty.
QRect placePicture(int mode, QSize screen, QSize picture, platform::Random& random);

}  // namespace slideshow
