/*
 * Scales a picture to fit an area without distortion and paints it centred over a filled frame.
 */
#include "fitted_frame.h"

#include <QPainter>

namespace slideshow {

QRect fitKeepingAspect(QSize picture, QSize area) {
  if (picture.isEmpty() || area.isEmpty()) return {};
  // Integer arithmetic: the side that limits the scale fills the area exactly.
  const qint64 pw = picture.width(), ph = picture.height();
  const qint64 aw = area.width(), ah = area.height();
  qint64 w, h;
  // Compares aw/pw with ah/ph by cross-multiplying, which avoids fractions. For 400x300 in
  // 1920x1080, 576000 > 432000, so height limits: w = (432000 + 150) / 300 = 1440, at x = 240.
  // Adding half the divisor rounds to nearest.
  if (aw * ph <= ah * pw) {  // width limits
    w = aw;
    h = std::max<qint64>(1, (ph * aw + pw / 2) / pw);
  } else {
    h = ah;
    w = std::max<qint64>(1, (pw * ah + ph / 2) / ph);
  }
  return QRect(int((aw - w) / 2), int((ah - h) / 2), int(w), int(h));
}

QImage composeFittedFrame(const QImage& picture, QSize frameSize, const QColor& background) {
  QImage frame(frameSize, QImage::Format_RGB32);
  if (frame.isNull()) return frame;
  frame.fill(background);
  const QRect target = fitKeepingAspect(picture.size(), frameSize);
  if (target.isEmpty()) return frame;
  QPainter painter(&frame);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture);
  return frame;
}

}  // namespace slideshow
