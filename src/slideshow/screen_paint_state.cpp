/*
 * Chooses the image for one repaint; the one-shot branch spends itself by switching to Nothing and
 * draws on a deep copy, so lastFrame stays unchanged.
 */
#include "screen_paint_state.h"

namespace slideshow {

QImage ScreenPaintState::frameToPaint(const QImage& buffer, const QImage& lastFrame,
                                      const std::function<void(QImage&)>& overlays) {
  switch (mode_) {
    case Mode::Buffer:
      return buffer;
    case Mode::OneShot: {
      mode_ = Mode::Nothing;
      QImage copy = lastFrame.copy();
      if (overlays) overlays(copy);
      return copy;
    }
    case Mode::Nothing:
      break;
  }
  return QImage();
}

}  // namespace slideshow
