#include "screen_window.h"

#include <QPainter>

namespace shell {

ScreenWindow::ScreenWindow(const QRect& geometry, FrameSource frame) : frame_(std::move(frame)) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setGeometry(geometry);
}

void ScreenWindow::paintEvent(QPaintEvent*) {
  const QImage frame = frame_ ? frame_() : QImage();
  if (frame.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, frame);
}

}  // namespace shell
