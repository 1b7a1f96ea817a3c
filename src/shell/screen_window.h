#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace shell {

// The borderless window of a further screen: every repaint puts the frame
// its owner hands out (the screen's buffer) at (0, 0).
class ScreenWindow : public QWidget {
  Q_OBJECT
 public:
  using FrameSource = std::function<QImage()>;

  ScreenWindow(const QRect& geometry, FrameSource frame);

  // Puts the parts of `frame` that `region` asks for on `widget` at the same
  // places: a transition repaints only what it changed.
  static void paintFrame(QWidget& widget, const QImage& frame, const QRegion& region);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FrameSource frame_;
};

}  // namespace shell
