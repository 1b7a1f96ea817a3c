/*
 * Moves a rectangle in even steps and gives its clipped, whole-pixel place for each one. Init sets
 * the path; each Step then fills SrcRect and DstRect and moves on.
 */
#include "fold.h"

#include <algorithm>
#include <cmath>

namespace trans {

namespace {

int roundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

bool within(double value, int limit) { return value >= 0 && value <= limit; }

}  // namespace

void TFold::Init(double x, double y, int clipWidth, int clipHeight, double stepY, double stepX, int steps,
                 double height, double width) {
  X = x;
  Y = y;
  ClipWidth = clipWidth;
  ClipHeight = clipHeight;
  DeltaY = stepY;
  DeltaX = stepX;
  StepsLeft = steps;
  Height = height;
  Width = width;
  SrcRect = DstRect = EdgeRect{};
}

bool TFold::Step() {
  if (StepsLeft <= 0) return false;
  --StepsLeft;
  // A negative Width or Height extends left or up from X, Y; min and max put the edges in order.
  const EdgeRect rect{roundEven(std::min(X, X + Width)), roundEven(std::min(Y, Y + Height)),
                      roundEven(std::max(X, X + Width)), roundEven(std::max(Y, Y + Height))};
  SrcRect = rect.clippedTo(ClipWidth, ClipHeight);
  if ((within(X, ClipWidth) || within(X + Width, ClipWidth)) && (within(Y, ClipHeight) || within(Y + Height, ClipHeight))) {
    DstRect = SrcRect;
  } else {
    SrcRect = DstRect = EdgeRect{};
  }
  X += DeltaX;
  Y += DeltaY;
  // False already on the last step, whose rectangles are still filled.
  return StepsLeft > 0;
}

}  // namespace trans
