/*
 * Turns a position kind and two offsets into a top-left corner. The kind is split into one anchor
 * per axis, and both axes then share the same arithmetic in place().
 */
#include "position_kind.h"

#include <algorithm>
#include <cstdint>

namespace slideshow {
namespace {

enum class Anchor { Start, End, Centre };

Anchor horizontal(int kind) {
  switch (kind) {
    case kTopLeft:
    case kBottomLeft: return Anchor::Start;
    case kTopRight:
    case kBottomRight: return Anchor::End;
    default: return Anchor::Centre;
  }
}

Anchor vertical(int kind) {
  switch (kind) {
    case kTopLeft:
    case kTopRight:
    case kTopCenter: return Anchor::Start;
    case kBottomLeft:
    case kBottomRight:
    case kBottomCenter: return Anchor::End;
    default: return Anchor::Centre;
  }
}

// 64-bit sums: offsets come from package records and may be anything.
int place(Anchor anchor, int64_t content, int64_t target, int64_t offset) {
  int64_t at = 0;
  switch (anchor) {
    case Anchor::Start: at = offset; break;
    // The offset counts inwards: content 30 on a target of 100 with offset 10 starts at 60.
    case Anchor::End: at = target - content - offset; break;
    // Content 103 on a target of 100 gives -3 / 2 = -1 before the offset.
    case Anchor::Centre: at = (target - content) / 2 + offset; break;
  }
  // The clamp also makes the narrowing to int lossless.
  return int(std::clamp<int64_t>(at, -kFarOffScreen, kFarOffScreen));
}

}  // namespace

QPoint placeByPositionKind(int kind, QSize content, QSize target, int offsetX, int offsetY) {
  return {place(horizontal(kind), content.width(), target.width(), offsetX),
          place(vertical(kind), content.height(), target.height(), offsetY)};
}

}  // namespace slideshow
