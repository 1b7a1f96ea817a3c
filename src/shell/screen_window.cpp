#include "screen_window.h"

#include <QPainter>
#include <QPaintEvent>

namespace shell {

ScreenWindow::ScreenWindow(const QRect& geometry, FrameSource frame) : frame_(std::move(frame)) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setGeometry(geometry);
}

void ScreenWindow::paintEvent(QPaintEvent* event) {
  const QImage frame = frame_ ? frame_() : QImage();
  if (frame.isNull()) return;
  QPainter painter(this);
  // Only the parts asked for: a transition repaints what it changed.
  for (const QRect& rect : event->region()) painter.drawImage(rect.topLeft(), frame, rect);
}

}  // namespace shell
