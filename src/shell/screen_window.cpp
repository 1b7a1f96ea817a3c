/*
 * Shows one further screen in a frameless window that stores no picture: each paint event fetches
 * the frame anew and leaves the drawing to the shared presenter, which must outlive the window.
 */
#include "screen_window.h"

#include <QPaintEvent>

namespace shell {

ScreenWindow::ScreenWindow(const QRect& geometry, FrameSource frame, ScreenFramePresenter& presenter)
    : frame_(std::move(frame)), presenter_(presenter) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  presenter_.adopt(*this);
  setGeometry(geometry);
}

QPaintEngine* ScreenWindow::paintEngine() const { return ScreenFramePresenter::paintEngineOf(*this); }

void ScreenWindow::paintEvent(QPaintEvent* event) {
  presenter_.paint(*this, frame_ ? frame_() : QImage(), event->region());
}

}  // namespace shell
