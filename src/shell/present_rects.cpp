/*
 * Clips a region to a frame at the origin: in a 100 × 50 frame, a 20 × 20 rectangle at (90, 40)
 * becomes 10 × 10.
 */
#include "present_rects.h"

namespace shell {

std::vector<platform::PresentRect> presentRectsOf(const QRegion& region, QSize size) {
  std::vector<platform::PresentRect> rects;
  const QRect frame(QPoint(0, 0), size);
  for (const QRect& rect : region) {
    const QRect part = rect.intersected(frame);
    if (part.isEmpty()) continue;
    rects.push_back({part.x(), part.y(), part.width(), part.height()});
  }
  return rects;
}

}  // namespace shell
