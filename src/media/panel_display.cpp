/*
 * Paints a stored picture unscaled at the panel's top left and black around it. setFrame and
 * clearFrame swap the picture and request a repaint, which paintEvent carries out for the exposed
 * region only.
 */
#include "panel_display.h"

#include <QPaintEvent>
#include <QPainter>

namespace media {

PanelDisplay::PanelDisplay(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PanelDisplay"));
  // Every pixel is painted: nothing behind the panel needs drawing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void PanelDisplay::setFrame(const QImage& frame) {
  frame_ = frame;
  update();
}

void PanelDisplay::clearFrame() {
  frame_ = QImage();
  update();
}

void PanelDisplay::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect picture = frame_.isNull() ? QRect() : QRect(QPoint(0, 0), frame_.size());
  for (const QRect& rect : event->region()) {
    // One rectangle serves as source and target because the picture starts at 0, 0.
    const QRect shown = rect.intersected(picture);
    if (!shown.isEmpty()) painter.drawImage(shown.topLeft(), frame_, shown);
  }
  // The border the picture does not cover.
  const QRegion rest = event->region() - QRegion(picture);
  // A 640 x 360 picture in a 640 x 480 panel leaves 120 rows to fill; unfilled, they could keep
  // stale pixels.
  for (const QRect& rect : rest) painter.fillRect(rect, Qt::black);
}

}  // namespace media
