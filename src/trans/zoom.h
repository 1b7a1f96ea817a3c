#pragma once

#include "edge_rect.h"

#include <cstdint>

namespace trans {

// A zoom piece: a fixed source rectangle of the new frame drawn stretched
// into a destination rectangle that grows linearly in time from a start
// rectangle (a point or a line on the frame's edge) to its final place.
class TZoom {
 public:
  // The argument order is the family's own: from position, source, to size
  // and position (reversed), duration, from size (reversed).
  void Init(double fromX, double fromY, const EdgeRect& source, double toH, double toW, double toY, double toX,
            int64_t durationMs, double fromH, double fromW, int64_t nowMs);
  // Moves the destination to `nowMs` and computes SrcRect/DstRect; false
  // (the rectangles unchanged) before the start and from the end on.
  bool Step(int64_t nowMs);

  double CurX = 0, CurY = 0, CurW = 0, CurH = 0;
  double ToX = 0, ToY = 0, ToW = 0, ToH = 0;
  double FromX = 0, FromY = 0, FromW = 0, FromH = 0;
  int SrcLeft = 0, SrcTop = 0, SrcRight = 0, SrcBottom = 0;
  EdgeRect DstRect;
  EdgeRect SrcRect;
  int64_t StartTime = 0;
  int64_t EndTime = 0;
  int64_t LastTime = 0;
};

}  // namespace trans
