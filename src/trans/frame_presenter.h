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
  // Whether a frame presented now would reach the screen. A runner whose
  // every frame redraws all that moves may skip drawing a frame that would
  // not; its next frame shows the same as if it had been drawn.
  virtual bool showsFrameNow() const { return true; }
  // Whether a frame presented `ms` from now would be the first to reach the
  // screen at its refresh. A runner whose frame takes that long to draw asks
  // before drawing it, so that the frame is ready when its refresh comes.
  virtual bool showsFrameWithin(int ms) const {
    (void)ms;
    return showsFrameNow();
  }
  // Shows the frame held back last, if any.
  virtual void flush() {}
  // Takes `frame` as the screen's new content by exchanging buffers, as a
  // double-buffered window flips, instead of copying `changed` (where it
  // differs from the frame presented before). `frame` comes back holding the
  // former buffer, of the same size and format, and `stale` the rectangles
  // outside which that buffer equals the frame just taken. Returns false
  // (and leaves `frame` alone) when this presenter does not take frames so
  // or the frame would not reach the screen now; the caller then presents
  // it as usual.
  // A work frame of `size` (RGB32) in memory this presenter shows without a
  // copy (one the window server reads); a null image when it has none.
  virtual QImage frameBuffer(QSize size) {
    (void)size;
    return QImage();
  }
  virtual bool adoptFrame(QImage& frame, const std::vector<EdgeRect>& changed, std::vector<EdgeRect>& stale) {
    (void)frame;
    (void)changed;
    (void)stale;
    return false;
  }
};

}  // namespace trans
