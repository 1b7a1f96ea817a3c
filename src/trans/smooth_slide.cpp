#include "smooth_slide.h"

#include <algorithm>

namespace trans {

namespace {

// One direction of a piece: where the visible part lands and where it comes
// from, for offset `d` in the window [low, high).
struct Span {
  float dstFrom = 0;
  float dstTo = 0;
  float srcFrom = 0;
  float srcTo = 0;
  bool visible = false;
};

Span spanOf(float d, int low, int high) {
  const auto lo = static_cast<float>(low);
  const auto hi = static_cast<float>(high);
  if (d >= 0) return {d + lo, hi, lo, hi - d, hi >= d + lo};
  return {lo, d + hi, lo - d, hi, d + hi >= lo};
}

}  // namespace

void TSmoothSlide::Init(Offset start, Picture source, int left, int top, int right, int bottom, Offset end,
                        int64_t durationMs, int64_t nowMs) {
  CurPos = StartPos = start;
  EndPos = end;
  Source = source;
  WinLeft = left;
  WinTop = top;
  WinRight = right;
  WinBottom = bottom;
  StartTime = nowMs;
  EndTime = nowMs + durationMs;
  DstRectF = SrcRectF = EdgeRectF{};
}

bool TSmoothSlide::Step(int64_t t) {
  if (t >= EndTime || t < StartTime) {
    CurPos = EndPos;
  } else {
    const double fraction = static_cast<double>(t - StartTime) / static_cast<double>(EndTime - StartTime);
    CurPos.x = static_cast<float>(StartPos.x + (static_cast<double>(EndPos.x) - StartPos.x) * fraction);
    CurPos.y = static_cast<float>(StartPos.y + (static_cast<double>(EndPos.y) - StartPos.y) * fraction);
  }
  const Span h = spanOf(CurPos.x, WinLeft, WinRight);
  const Span v = spanOf(CurPos.y, WinTop, WinBottom);
  if (h.visible && v.visible) {
    DstRectF = {std::min(h.dstFrom, h.dstTo), std::min(v.dstFrom, v.dstTo), std::max(h.dstFrom, h.dstTo),
                std::max(v.dstFrom, v.dstTo)};
    SrcRectF = {std::min(h.srcFrom, h.srcTo), std::min(v.srcFrom, v.srcTo), std::max(h.srcFrom, h.srcTo),
                std::max(v.srcFrom, v.srcTo)};
  } else {
    DstRectF = SrcRectF = EdgeRectF{};
  }
  return t < EndTime || t < StartTime;
}

EdgeRect TSmoothSlide::roundedSrc() const {
  const EdgeRect dst = roundedDst();
  // The moving destination edge was rounded; the window edge opposite it is
  // exact, so their difference is the whole-pixel shift of the content.
  const int shiftX = CurPos.x >= 0 ? dst.left - WinLeft : dst.right - WinRight;
  const int shiftY = CurPos.y >= 0 ? dst.top - WinTop : dst.bottom - WinBottom;
  return {dst.left - shiftX, dst.top - shiftY, dst.right - shiftX, dst.bottom - shiftY};
}

}  // namespace trans
