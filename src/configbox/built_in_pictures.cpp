/*
 * Paints the box's sample pictures and its fallback icon with QPainter instead of loading them.
 * Each call draws a new image and returns it by value, so nothing is shared or cached. Painting
 * runs from back to front, and later shapes cover earlier ones. The icon reuses the second sample
 * as its screen content, so a change to that landscape also changes the icon.
 */
#include "built_in_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace configbox {
namespace {

QImage blank(QSize size) {
  // A new QImage has uninitialised pixels, so the fill is needed wherever the painting leaves a
  // gap.
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

}  // namespace

QImage previewSample1() {
  QImage image = blank(kPreviewSampleSize);
  const int w = image.width();
  const int h = image.height();
  // Integer arithmetic: 95 * 3 / 5 is 57, so the sky takes rows 0 to 56 and the sea the 38 rows
  // below.
  const int horizon = h * 3 / 5;
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);

  QLinearGradient sky(0, 0, 0, horizon);
  sky.setColorAt(0.0, QColor(0x2b, 0x1a, 0x5e));
  sky.setColorAt(0.55, QColor(0xc8, 0x4b, 0x6e));
  sky.setColorAt(1.0, QColor(0xff, 0xb3, 0x47));
  p.fillRect(0, 0, w, horizon, sky);

  // The last stop has alpha 0, so the disc fades out at its rim. Its centre is 4 above the horizon
  // with radius 16, and the sea painted next covers the lower part, which makes the sun look half
  // set.
  QRadialGradient sun(w * 0.62, horizon - 4, 16);
  sun.setColorAt(0.0, QColor(0xff, 0xf4, 0xc0));
  sun.setColorAt(0.7, QColor(0xff, 0xd0, 0x60));
  sun.setColorAt(1.0, QColor(0xff, 0xb3, 0x47, 0));
  p.setBrush(sun);
  p.drawEllipse(QPointF(w * 0.62, horizon - 4), 16, 16);

  QLinearGradient sea(0, horizon, 0, h);
  sea.setColorAt(0.0, QColor(0x3a, 0x2f, 0x6b));
  sea.setColorAt(1.0, QColor(0x10, 0x14, 0x38));
  p.fillRect(0, horizon, w, h - horizon, sea);
  // The sun's path on the water.
  p.setBrush(QColor(0xff, 0xc8, 0x60));
  // Six bars narrow towards the viewer: the first lies at y 60 and is 20 wide, the last at y 90
  // and is 7 wide, still inside the height of 95.
  for (int i = 0; i < 6; ++i) {
    const qreal y = horizon + 3 + i * 6;
    const qreal half = 10 - i * 1.3;
    p.drawRoundedRect(QRectF(w * 0.62 - half, y, half * 2, 2), 1, 1);
  }
  // A dark headland on the left.
  QPainterPath land;
  land.moveTo(0, horizon + 1);
  land.cubicTo(14, horizon - 22, 32, horizon - 18, 46, horizon + 1);
  land.closeSubpath();
  p.setBrush(QColor(0x14, 0x0c, 0x24));
  p.drawPath(land);
  return image;
}

QImage previewSample2() {
  QImage image = blank(kPreviewSampleSize);
  const int w = image.width();
  const int h = image.height();
  const int horizon = h / 2 + 6;
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);

  QLinearGradient sky(0, 0, 0, horizon);
  sky.setColorAt(0.0, QColor(0x2f, 0x7f, 0xd8));
  sky.setColorAt(1.0, QColor(0xa8, 0xd8, 0xff));
  p.fillRect(0, 0, w, horizon, sky);
  p.setBrush(Qt::white);
  // Neighbours are 10 apart and 18 wide, so they overlap: the first three merge into one cloud,
  // the last two into another.
  for (const QPointF& c : {QPointF(24, 18), QPointF(34, 14), QPointF(44, 19), QPointF(84, 28), QPointF(94, 25)}) {
    p.drawEllipse(c, 9, 6);
  }

  QLinearGradient meadow(0, horizon, 0, h);
  meadow.setColorAt(0.0, QColor(0x6c, 0xc0, 0x3c));
  meadow.setColorAt(1.0, QColor(0x2e, 0x7d, 0x1e));
  p.setBrush(meadow);
  QPainterPath hill;
  hill.moveTo(0, horizon + 4);
  hill.cubicTo(w * 0.3, horizon - 10, w * 0.7, horizon + 8, w, horizon - 2);
  hill.lineTo(w, h);
  hill.lineTo(0, h);
  hill.closeSubpath();
  p.drawPath(hill);

  // A red house with a dark roof.
  const QRectF wall(70, horizon - 6, 26, 18);
  p.setBrush(QColor(0xc6, 0x28, 0x28));
  p.drawRect(wall);
  // The eaves reach 3 beyond the wall on both sides, and the ridge is 12 above its top.
  QPolygonF roof;
  roof << QPointF(wall.left() - 3, wall.top()) << QPointF(wall.center().x(), wall.top() - 12)
       << QPointF(wall.right() + 3, wall.top());
  p.setBrush(QColor(0x4a, 0x2a, 0x1a));
  p.drawPolygon(roof);
  p.setBrush(QColor(0xff, 0xe8, 0x90));
  p.drawRect(QRectF(wall.left() + 4, wall.top() + 5, 6, 6));
  p.setBrush(QColor(0x5a, 0x33, 0x1f));
  // 7 down plus 11 high equals the wall's 18, so the door stands on the ground line.
  p.drawRect(QRectF(wall.right() - 10, wall.top() + 7, 6, 11));

  // A tree.
  p.setBrush(QColor(0x6b, 0x44, 0x23));
  p.drawRect(QRectF(27, horizon - 2, 4, 14));
  p.setBrush(QColor(0x1f, 0x6a, 0x22));
  p.drawEllipse(QPointF(29, horizon - 8), 11, 11);
  return image;
}

QImage programIconPicture() {
  // Unlike the samples, the icon needs an alpha channel for the area around the monitor.
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Stand.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x50, 0x55, 0x60));
  p.drawRect(QRectF(13, 24, 6, 4));
  p.drawRoundedRect(QRectF(8, 27.5, 16, 3), 1.5, 1.5);
  // Case and screen.
  p.setBrush(QColor(0x3a, 0x3f, 0x4a));
  p.drawRoundedRect(QRectF(1.5, 3.5, 29, 21), 2.5, 2.5);
  const QRectF screen(4, 6, 24, 16);
  // Stretched to the full 24 x 16 screen; keeping the sample's proportions would give only about
  // 20 x 16 and leave a strip free.
  const QImage picture = previewSample2().scaled(screen.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  p.drawImage(screen.topLeft(), picture);
  return image;
}

}  // namespace configbox
