#pragma once

#include <QPoint>
#include <QSize>

namespace slideshow {

// Position kinds of the labels, the logo and the calendar text: which edges
// (or the centre) the offsets count from.
enum PositionKind : int {
  kTopLeft = 0,
  kTopRight = 1,
  kTopCenter = 2,
  kBottomLeft = 3,
  kBottomRight = 4,
  kBottomCenter = 5,
  kCenter = 6,  // and any other value
};

// The top-left corner of content of `content` size placed on a target of
// `target` size: left + X, right − X or centre + X across, top + Y,
// bottom − Y or centre + Y down; halves round towards zero. Offsets of any
// size are accepted: the result is held within ±kFarOffScreen, which is
// off every screen, so later sums cannot overflow.
QPoint placeByPositionKind(int kind, QSize content, QSize target, int offsetX, int offsetY);

inline constexpr int kFarOffScreen = 1 << 24;

}  // namespace slideshow
