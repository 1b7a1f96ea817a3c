#pragma once

#include "edge_rect.h"

#include <cstdint>

namespace trans {

// A time-driven wipe piece: a rectangle whose corner moves linearly from a
// start point to an end point. In plain mode each step gives the strip swept
// since the previous step; anchored, the whole rectangle from the start
// point to the current point.
class TSmoothFold {
 public:
  // `clipWidth` × `clipHeight` is the size of the source picture.
  void Init(int startX, int startY, bool anchored, int clipWidth, int clipHeight, int height, int width, int endY,
            int endX, int64_t durationMs, int64_t nowMs);
  // Computes SrcRect/DstRect for `nowMs`; true while the piece still moves.
  bool Step(int64_t nowMs);

  int ClipWidth = 0;
  int ClipHeight = 0;
  int EndX = 0;
  int EndY = 0;
  int64_t StartTime = 0;
  int64_t EndTime = 0;
  int64_t LastTime = 0;
  int StartX = 0;
  int StartY = 0;
  bool Anchored = false;
  float PrevX = 0;
  float PrevY = 0;
  float CurX = 0;
  float CurY = 0;
  int Width = 0;
  int Height = 0;
  EdgeRect SrcRect;
  EdgeRect DstRect;
};

}  // namespace trans
