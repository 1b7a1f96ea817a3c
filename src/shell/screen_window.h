#pragma once

#include "screen_frame_presenter.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace shell {

// The borderless window of a further screen: every repaint puts the frame
// its owner hands out (the screen's buffer) at (0, 0), through the show's
// frame presenter.
class ScreenWindow : public QWidget {
  Q_OBJECT
 public:
  using FrameSource = std::function<QImage()>;

  ScreenWindow(const QRect& geometry, FrameSource frame, ScreenFramePresenter& presenter);

  // None while the window paints on screen: Qt then keeps no backing store.
  QPaintEngine* paintEngine() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FrameSource frame_;
  ScreenFramePresenter& presenter_;
};

}  // namespace shell
