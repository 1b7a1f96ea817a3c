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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FrameSource frame_;
};

}  // namespace shell
