#pragma once

#include <QPoint>
#include <QSize>

namespace overlays {

// The margins shrink the area an overlay is placed in, on each side.
struct PlacementMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Where position code `code` (0 centred; 1–3 top left, right, centred;
// 4–6 bottom left, right, centred) puts a picture of `size` on a frame of
// `frame`, `spacing` from its edges. Codes outside 0–6 keep `current`'s
// coordinates. Halves truncate toward zero.
inline QPoint placeByCode(int code, QSize frame, QSize size, int spacing, QPoint current,
                          const PlacementMargins& margins = {}) {
  const int effectiveWidth = size.width() + margins.right - margins.left;
  const int effectiveHeight = size.height() + margins.bottom - margins.top;
  QPoint at = current;
  if (code == 0) {
    at.setY((frame.height() - effectiveHeight) / 2);
  } else if (code >= 1 && code <= 3) {
    at.setY(spacing + margins.top);
  } else if (code >= 4 && code <= 6) {
    at.setY(frame.height() - size.height() - spacing - margins.bottom);
  }
  if (code == 1 || code == 4) {
    at.setX(spacing + margins.left);
  } else if (code == 2 || code == 5) {
    at.setX(frame.width() - size.width() - spacing - margins.right);
  } else if (code == 0 || code == 3 || code == 6) {
    at.setX((frame.width() - effectiveWidth) / 2);
  }
  return at;
}

}  // namespace overlays
