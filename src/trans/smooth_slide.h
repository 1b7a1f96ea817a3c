#pragma once

#include "edge_rect.h"

#include <cstdint>

namespace trans {

// A sliding piece: a fixed window on the screen through which a picture is
// seen shifted by an offset that moves linearly in time from a start value to
// an end value, so the picture slides into (or out of) its window.
class TSmoothSlide {
 public:
  enum class Picture { New, Old };

  struct Offset {
    float x = 0;
    float y = 0;
    friend bool operator==(const Offset&, const Offset&) = default;
  };

  // A duration of zero or less puts the piece at its end offset at once.
  void Init(Offset start, Picture source, int left, int top, int right, int bottom, Offset end,
            int64_t durationMs, int64_t nowMs);
  // Computes CurPos, DstRectF and SrcRectF for `nowMs`; true while the piece
  // still moves.
  bool Step(int64_t nowMs);

  // True when the last Step found nothing of the picture inside the window.
  bool hidden() const { return DstRectF.isZero() && SrcRectF.isZero(); }
  // DstRectF with each edge rounded to the nearest integer (halves to even).
  EdgeRect roundedDst() const { return DstRectF.rounded(); }
  // The source of roundedDst(): the same size, moved by the whole-pixel part
  // of the offset, so the software path copies without stretching. It
  // differs from SrcRectF's own rounding by at most one pixel, and only when
  // an edge lies exactly halfway between two pixels.
  EdgeRect roundedSrc() const;

  int64_t StartTime = 0;
  int64_t EndTime = 0;
  Offset StartPos;
  Offset CurPos;
  Offset EndPos;
  int WinLeft = 0;
  int WinRight = 0;
  int WinTop = 0;
  int WinBottom = 0;
  Picture Source = Picture::New;
  EdgeRectF DstRectF;
  EdgeRectF SrcRectF;
};

}  // namespace trans
