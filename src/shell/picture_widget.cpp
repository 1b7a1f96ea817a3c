/*
 * Paints one picture over the widget and caches a composed frame for the fitted placement;
 * setPicture and a resize drop that frame, and the next paint rebuilds it.
 */
#include "picture_widget.h"

#include "fitted_frame.h"

#include <QPainter>

namespace shell {

PictureWidget::PictureWidget(QWidget* parent) : QWidget(parent) {
  // Qt no longer erases the background, so each path through paintEvent has to cover the whole
  // widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void PictureWidget::setPicture(const QImage& picture, Placement placement, const QColor& background) {
  picture_ = picture;
  placement_ = placement;
  background_ = background;
  frame_ = QImage();
  update();
}

void PictureWidget::resizeEvent(QResizeEvent* event) {
  frame_ = QImage();
  QWidget::resizeEvent(event);
}

void PictureWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (picture_.isNull()) {
    painter.fillRect(rect(), background_);
    return;
  }
  if (placement_ == Placement::Stretch) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), picture_);
    return;
  }
  // A dropped frame measures 0 × 0, which differs from the size of a visible widget.
  if (frame_.size() != size()) frame_ = slideshow::composeFittedFrame(picture_, size(), background_);
  painter.drawImage(0, 0, frame_);
}

}  // namespace shell
