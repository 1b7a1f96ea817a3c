#pragma once

#include "edge_rect.h"

#include <QImage>

#include <vector>

namespace trans {

// Where a transition's frames go: the window (through the user-interface
// thread), a test recorder or the offline renderer.
class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  // Shows `workFrame`. `changed` lists the rectangles in which it differs
  // from the frame presented before (the whole frame the first time), so a
  // presenter may copy only those.
  virtual void presentFrame(const QImage& workFrame, const std::vector<EdgeRect>& changed) = 0;
};

}  // namespace trans
