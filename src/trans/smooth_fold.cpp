/*
 * Moves a point linearly over time and turns each step into a whole-pixel rectangle of the picture
 * to reveal. Init must come first, because Step adds the movement since its last call to the
 * stored position.
 */
#include "smooth_fold.h"

#include <algorithm>
#include <cmath>

namespace trans {

namespace {

int roundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

bool within(float value, int limit) { return value >= 0 && value <= static_cast<float>(limit); }

}  // namespace

void TSmoothFold::Init(int startX, int startY, bool anchored, int clipWidth, int clipHeight, int height, int width,
                       int endY, int endX, int64_t durationMs, int64_t nowMs) {
  CurX = PrevX = static_cast<float>(startX);
  StartX = startX;
  CurY = PrevY = static_cast<float>(startY);
  StartY = startY;
  Anchored = anchored;
  ClipWidth = clipWidth;
  ClipHeight = clipHeight;
  Height = height;
  Width = width;
  EndY = endY;
  EndX = endX;
  StartTime = LastTime = nowMs;
  EndTime = nowMs + durationMs;
  SrcRect = DstRect = EdgeRect{};
}

bool TSmoothFold::Step(int64_t t) {
  // A zero duration always lands here, so the division by span below never sees zero.
  if (t >= EndTime || t < StartTime) {
    CurX = static_cast<float>(EndX);
    CurY = static_cast<float>(EndY);
  } else {
    const double span = static_cast<double>(EndTime - StartTime);
    // Over 1000 ms from 0 to 100, a step 250 ms after the last adds 25.
    CurX += static_cast<float>(static_cast<double>(t - LastTime) * (EndX - StartX) / span);
    CurY += static_cast<float>(static_cast<double>(t - LastTime) * (EndY - StartY) / span);
  }
  LastTime = t;
  // Unanchored, moving from 10 to 25 with Width 2 gives the strip 10 to 27.
  const float fromX = Anchored ? static_cast<float>(StartX) : PrevX;
  const float fromY = Anchored ? static_cast<float>(StartY) : PrevY;
  const EdgeRect rect{roundEven(std::min(CurX, fromX)), roundEven(std::min(CurY, fromY)),
                      roundEven(static_cast<double>(std::max(CurX, fromX)) + Width),
                      roundEven(static_cast<double>(std::max(CurY, fromY)) + Height)};
  SrcRect = rect.clippedTo(ClipWidth, ClipHeight);
  // On each axis it is enough that one end of the step lies in the picture, borders included;
  // otherwise both rectangles become empty.
  if ((within(CurX, ClipWidth) || within(PrevX, ClipWidth)) && (within(CurY, ClipHeight) || within(PrevY, ClipHeight))) {
    DstRect = SrcRect;
  } else {
    SrcRect = DstRect = EdgeRect{};
  }
  PrevX = CurX;
  PrevY = CurY;
  return t < EndTime || t < StartTime;
}

}  // namespace trans
