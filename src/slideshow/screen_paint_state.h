#pragma once

#include <QImage>

#include <functional>

namespace slideshow {

// What a screen window paints when it is asked to repaint. Normally its
// buffer; while a transition draws on the window, a one-shot handler paints
// the last frame with the animated overlays once and then nothing, so a
// repaint never fights the transition.
class ScreenPaintState {
 public:
  enum class Mode { Buffer, OneShot, Nothing };

  Mode mode() const { return mode_; }
  void useBuffer() { mode_ = Mode::Buffer; }
  void useOneShot() { mode_ = Mode::OneShot; }

  // The picture to put on the window for one repaint, or a null image for
  // none. `overlays` draws the animated overlays on the one-shot copy.
  QImage frameToPaint(const QImage& buffer, const QImage& lastFrame,
                      const std::function<void(QImage&)>& overlays);

 private:
  Mode mode_ = Mode::Buffer;
};

}  // namespace slideshow
