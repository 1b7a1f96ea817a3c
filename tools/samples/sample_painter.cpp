/*
 * Draws the sample images in memory with QPainter, each call returning a new QImage and keeping no
 * state, so calls may come in any order. The still picture is built in layers: optional rounded
 * clip, gradient, pattern, big number, then label. Its random shapes come from a generator seeded
 * by number and size, so equal arguments repeat the same sequence. The preview reuses that picture
 * and adds a title, while the animation frame keeps to flat palette colours for the GIF encoder.
 */
#include "sample_painter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <random>

namespace {

const QString kFontFamily = QStringLiteral("DejaVu Sans");

QFont boldFont(qreal pixelSize) {
  QFont font(kFontFamily);
  font.setBold(true);
  // Qt rejects pixel sizes of zero or less, so tiny images are held at 1.
  font.setPixelSize(qMax(1, qRound(pixelSize)));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

// Text as an outlined shape centred on `center`: readable on any background.
void drawOutlinedText(QPainter& painter, const QString& text, const QFont& font, QPointF center,
                      const QColor& fill, const QColor& outline, qreal outlineWidth) {
  QPainterPath path;
  path.addText(0, 0, font, text);
  // Centring uses the bounds of the glyph shapes, not the font's line height, so digits without
  // descenders still sit in the true middle.
  const QRectF bounds = path.boundingRect();
  path.translate(center - bounds.center());
  // The outline goes first and the fill then covers its inner half, so a width of 2 shows about 1
  // pixel around the glyphs. The painter is left with no pen and the fill as its brush.
  painter.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawPath(path);
}

// Uniform in [0, 1) from the raw generator: the standard distributions differ
// between library versions, the raw mt19937 sequence does not.
double unit(std::mt19937& random) { return double(random()) / 4294967296.0; }

}  // namespace

QColor SamplePainter::hueColor(int hue, int saturation, int value) {
  // C++ keeps the sign of a remainder, hence the second step: -30 becomes 330, and 1341 becomes
  // 261. Callers can therefore add any moderate offset to a hue.
  return QColor::fromHsv(((hue % 360) + 360) % 360, saturation, value);
}

uint32_t SamplePainter::seedFor(int number, QSize size) {
  // Unsigned arithmetic wraps harmlessly on overflow. Picture 1 at 1920 x 1080 gives 7919 + 59520
  // + 1080 = 68519.
  return uint32_t(number) * 7919u + uint32_t(size.width()) * 31u + uint32_t(size.height());
}

QImage SamplePainter::picture(QSize size, int number, int hue, Pattern pattern, const QString& label,
                              bool roundCorners) const {
  QImage image(size, roundCorners ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  // A new QImage holds uninitialised pixels. With round corners, those outside the clip are never
  // painted and must already be transparent.
  image.fill(Qt::transparent);
  const qreal w = size.width(), h = size.height(), unitSize = qMin(w, h);
  std::mt19937 random(seedFor(number, size));

  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  if (roundCorners) {
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, w, h), unitSize * 0.12, unitSize * 0.12);
    // The clip stays set to the end, so the number and label are cut by the corners too.
    painter.setClipPath(clip);
  }

  QLinearGradient sky(0, 0, w, h);
  sky.setColorAt(0, hueColor(hue, 200, 250));
  sky.setColorAt(0.5, hueColor(hue + 60, 220, 200));
  sky.setColorAt(1, hueColor(hue + 150, 230, 120));
  painter.fillRect(QRectF(0, 0, w, h), sky);

  painter.setPen(Qt::NoPen);
  switch (pattern) {
    case Pattern::Bubbles:
      for (int i = 0; i < 28; ++i) {
        const QPointF c(unit(random) * w, unit(random) * h);
        // The radius runs from 3% to just under 15% of the shorter side. Each bubble takes four
        // random values, so adding or removing one changes all later bubbles.
        const qreal r = unitSize * (0.03 + 0.12 * unit(random));
        QRadialGradient bubble(c, r, c - QPointF(r / 3, r / 3));
        QColor inner = hueColor(hue + int(unit(random) * 240), 120, 255);
        // Derived before the alphas are set, so that each stop gets its own opacity.
        QColor outer = inner.darker(160);
        inner.setAlpha(200);
        outer.setAlpha(90);
        bubble.setColorAt(0, inner);
        bubble.setColorAt(1, outer);
        painter.setBrush(bubble);
        painter.drawEllipse(c, r, r);
      }
      break;
    case Pattern::Waves:
      for (int band = 0; band < 9; ++band) {
        QPainterPath wave;
        // Baselines run from 10% to 90% of the height. Every band is filled down to the bottom
        // edge, so the translucent layers build up there.
        const qreal base = h * (band + 1) / 10.0;
        const qreal amplitude = h * (0.02 + 0.05 * unit(random));
        const qreal phase = unit(random) * 2 * M_PI;
        wave.moveTo(0, h);
        for (int x = 0; x <= 64; ++x) {
          const qreal px = w * x / 64.0;
          // Over the full width the angle grows by 4 pi, which is two whole periods.
          wave.lineTo(px, base + amplitude * qSin(phase + px / w * 4 * M_PI));
        }
        wave.lineTo(w, h);
        wave.closeSubpath();
        QColor color = hueColor(hue + 200 + band * 12, 180, 255 - band * 18);
        color.setAlpha(110);
        painter.setBrush(color);
        painter.drawPath(wave);
      }
      break;
    case Pattern::Tiles: {
      const int columns = 8;
      const qreal cell = w / columns;
      // Rows continue until the height is covered: 1024 x 768 has cells of 128 and six rows.
      // Otherwise the last row runs off the bottom.
      for (int row = 0; row * cell < h; ++row) {
        for (int column = 0; column < columns; ++column) {
          // Restored after each tile, or the shifts and rotations would add up.
          painter.save();
          painter.translate((column + 0.5) * cell, (row + 0.5) * cell);
          painter.rotate(15.0 * ((row + column) % 6));
          QColor color = hueColor(hue + (row * columns + column) * 23, 170, 240);
          color.setAlpha((row + column) % 2 ? 170 : 90);
          painter.setBrush(color);
          painter.drawRoundedRect(QRectF(-cell * 0.38, -cell * 0.38, cell * 0.76, cell * 0.76),
                                  cell * 0.1, cell * 0.1);
          painter.restore();
        }
      }
      break;
    }
  }

  // Zero means no number, which the preview relies on.
  if (number > 0) {
    drawOutlinedText(painter, QString::number(number), boldFont(unitSize * 0.55), QPointF(w / 2, h / 2),
                     Qt::white, QColor(20, 20, 40), unitSize * 0.025);
  }
  if (!label.isEmpty()) {
    const QFont font = boldFont(unitSize * 0.045);
    painter.setFont(font);
    // Text is drawn with the pen, which is switched off at this point.
    painter.setPen(QColor(255, 255, 255, 230));
    const qreal margin = unitSize * 0.04;
    painter.drawText(QRectF(margin, 0, w - 2 * margin, h - margin), Qt::AlignLeft | Qt::AlignBottom, label);
  }
  return image;
}

QImage SamplePainter::animationFrame(QSize size, int number, int frame, int frameCount) const {
  // Pure cube colours (components 0, 51, 102, ... on red and blue) and no
  // antialiasing: the palette holds every colour used here.
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(0, 0, 102));
  const qreal w = size.width(), h = size.height(), unitSize = qMin(w, h);
  QPainter painter(&image);
  painter.setPen(Qt::NoPen);

  // Twelve frames turn 30 degrees each. The last stops one step short of a full turn, so the loop
  // does not show the same position twice.
  const qreal angle = 360.0 * frame / qMax(1, frameCount);
  const QColor spokes[] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0),
                           QColor(0, 255, 255), QColor(255, 0, 255), QColor(255, 170, 0)};
  painter.translate(w / 2, h / 2);
  for (int i = 0; i < 6; ++i) {
    painter.save();
    painter.rotate(angle + i * 60.0);
    painter.setBrush(spokes[i]);
    // Pie angles are in sixteenths of a degree: each spoke spans 30 degrees, followed by a gap of
    // 30.
    painter.drawPie(QRectF(-unitSize * 0.45, -unitSize * 0.45, unitSize * 0.9, unitSize * 0.9), 0, 30 * 16);
    painter.restore();
  }
  painter.setBrush(QColor(0, 0, 0));
  // Hides the inner part of the spokes to give the digits a plain ground, so it must come after
  // them.
  painter.drawEllipse(QPointF(0, 0), unitSize * 0.27, unitSize * 0.27);
  // The digits are placed in image coordinates; the shifted origin would move them twice.
  painter.resetTransform();

  QPainterPath digits;
  digits.addText(0, 0, boldFont(unitSize * 0.32), QString::number(number));
  digits.translate(QPointF(w / 2, h / 2) - digits.boundingRect().center());
  painter.setBrush(QColor(255, 255, 255));
  painter.drawPath(digits);
  return image;
}

QImage SamplePainter::preview(QSize size, const QString& title) const {
  // Number 0 and an empty label leave only the background and bubbles under the title.
  QImage image = picture(size, 0, 210, Pattern::Bubbles, QString());
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  drawOutlinedText(painter, title, boldFont(size.height() * 0.2), QPointF(size.width() / 2.0, size.height() * 0.8),
                   Qt::white, QColor(20, 20, 40), 2);
  return image;
}

QImage SamplePainter::banner(QSize size, const QString& title) const {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, size.width(), 0);
  gradient.setColorAt(0, hueColor(200, 200, 120));
  gradient.setColorAt(1, hueColor(280, 200, 200));
  painter.fillRect(image.rect(), gradient);
  drawOutlinedText(painter, title, boldFont(size.height() * 0.5), QPointF(size.width() / 2.0, size.height() / 2.0),
                   Qt::white, QColor(20, 20, 40), 2);
  return image;
}

QImage SamplePainter::logo(QSize size, const QString& text) const {
  QImage image(size, QImage::Format_ARGB32);
  // Everything outside the half-transparent plate stays clear.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 150));
  const qreal radius = size.height() * 0.3;
  painter.drawRoundedRect(QRectF(image.rect()).adjusted(2, 2, -2, -2), radius, radius);
  drawOutlinedText(painter, text, boldFont(size.height() * 0.45), QRectF(image.rect()).center(),
                   QColor(30, 60, 160), QColor(255, 255, 255), 2);
  return image;
}

QImage SamplePainter::backdrop(QSize size) const {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // At 640 x 360 the radius is 448 and the corners lie about 367 from the centre, so they stay
  // slightly lighter than the outer colour.
  QRadialGradient glow(QRectF(image.rect()).center(), qMax(size.width(), size.height()) * 0.7);
  glow.setColorAt(0, QColor(40, 50, 90));
  glow.setColorAt(1, QColor(8, 10, 24));
  painter.fillRect(image.rect(), glow);
  painter.setPen(QPen(QColor(255, 255, 255, 18), 1));
  for (int x = 0; x < size.width(); x += 32) painter.drawLine(x, 0, x, size.height());
  for (int y = 0; y < size.height(); y += 32) painter.drawLine(0, y, size.width(), y);
  return image;
}
