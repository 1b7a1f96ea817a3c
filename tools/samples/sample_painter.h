#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

// Draws the demo's pictures: colourful gradients and shapes with a big number
// in the middle, so a screenshot tells at once which slide is showing. The
// shapes come from a seeded generator and the text from DejaVu Sans, so the
// same arguments give the same pixels on every run.
class SamplePainter {
 public:
  enum class Pattern { Bubbles, Waves, Tiles };

  // A slide picture; `number` 0 draws none. `label` goes small in the lower left; with `roundCorners`
  // the corners are transparent (straight alpha, for PNG).
  QImage picture(QSize size, int number, int hue, Pattern pattern, const QString& label,
                 bool roundCorners = false) const;
  // One frame of the animated picture: flat colours only, so that it survives
  // the GIF palette unchanged.
  QImage animationFrame(QSize size, int number, int frame, int frameCount) const;
  QImage preview(QSize size, const QString& title) const;
  QImage banner(QSize size, const QString& title) const;
  QImage logo(QSize size, const QString& text) const;  // transparent around the text
  QImage backdrop(QSize size) const;

 private:
  static QColor hueColor(int hue, int saturation, int value);
  static uint32_t seedFor(int number, QSize size);
};
