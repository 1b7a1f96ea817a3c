#include "screen_window.h"

#include <QPainter>
#include <QPaintEvent>

namespace shell {

ScreenWindow::ScreenWindow(const QRect& geometry, FrameSource frame) : frame_(std::move(frame)) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setGeometry(geometry);
}

void ScreenWindow::paintEvent(QPaintEvent* event) { paintFrame(*this, frame_ ? frame_() : QImage(), event->region()); }

void ScreenWindow::paintFrame(QWidget& widget, const QImage& frame, const QRegion& region) {
  if (frame.isNull()) return;
  QPainter painter(&widget);
  for (const QRect& rect : region) painter.drawImage(rect.topLeft(), frame, rect);
}

}  // namespace shell
