/*
 * Interpolates a rectangle linearly over time: Init stores the end points and the time window,
 * then Step computes each position from the start values, not from the previous step, so uneven
 * frame times add no drift.
 */
#include "zoom.h"

#include <cmath>

namespace trans {

namespace {

int roundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

void TZoom::Init(double fromX, double fromY, const EdgeRect& source, double toH, double toW, double toY, double toX,
                 int64_t durationMs, double fromH, double fromW, int64_t nowMs) {
  FromX = CurX = fromX;
  FromY = CurY = fromY;
  FromW = CurW = fromW;
  FromH = CurH = fromH;
  ToX = toX;
  ToY = toY;
  ToW = toW;
  ToH = toH;
  SrcLeft = source.left;
  SrcTop = source.top;
  SrcRight = source.right;
  SrcBottom = source.bottom;
  SrcRect = DstRect = EdgeRect{};
  StartTime = LastTime = nowMs;
  EndTime = nowMs + durationMs;
}

bool TZoom::Step(int64_t t) {
  // With a zero duration every t leaves here, so the division below never meets a zero span.
  if (t >= EndTime || t < StartTime) {
    // The final rectangle is never drawn here: the complete new frame that
    // follows the transition is every zoom's end state.
    LastTime = t;
    return false;
  }
  const double q = static_cast<double>(t - StartTime) / static_cast<double>(EndTime - StartTime);
  CurX = FromX + (ToX - FromX) * q;
  CurY = FromY + (ToY - FromY) * q;
  CurW = FromW + (ToW - FromW) * q;
  CurH = FromH + (ToH - FromH) * q;
  // Edges are rounded from the sum: CurX 1.4 with CurW 2.4 ends at 4, not 1 + 2.
  DstRect = {roundEven(CurX), roundEven(CurY), roundEven(CurX + CurW), roundEven(CurY + CurH)};
  SrcRect = {SrcLeft, SrcTop, SrcRight, SrcBottom};
  LastTime = t;
  return true;
}

}  // namespace trans
