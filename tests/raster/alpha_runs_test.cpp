/*
 * Checks the blending of premultiplied pictures onto opaque frames against a plain integer
 * formula, pixel for pixel and with no tolerance. An AlphaRuns is built from a picture and divides
 * its rows into runs by their alpha; blend() is then given that same picture, a target and a
 * position. The sample pictures are chosen to produce different kinds of run, and the exact
 * comparisons are repeated on each path the machine offers. Targets of another format are compared
 * with QPainter instead.
 */
#include "alpha_runs.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>

using slideshow::AlphaRuns;

namespace {

// Source-over of premultiplied pixels computed channel by channel, in
// integers: over + round(under × (255 − alpha) / 255).
uint32_t expectedOver(uint32_t over, uint32_t under) {
  const uint32_t keep = 255 - (over >> 24);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Doubling and adding 255 before dividing by 510 rounds to nearest without fractions. With
    // under 200 and keep 127 the product is 25400, and (50800 + 255) / 510 gives 100, where 25400
    // / 255 would be cut to 99.
    const uint32_t sum = ((over >> shift) & 0xFF) + (((under >> shift) & 0xFF) * keep * 2 + 255) / 510;
    // The cap keeps a channel from spilling into the one above it.
    out |= std::min<uint32_t>(sum, 255) << shift;
  }
  return out;
}

// `straight` returns colours not yet multiplied by their alpha; the conversion at the end does
// that, as the blend formula needs.
QImage premultiplied(QSize size, const std::function<QRgb(int, int)>& straight) {
  QImage image(size, QImage::Format_ARGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, straight(x, y));
  }
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// An opaque frame whose every pixel differs from its neighbours.
QImage frame(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x * 37 % 256, y * 53 % 256, (x * y) % 256));
  }
  return image;
}

struct Picture {
  const char* name;
  std::function<QRgb(int, int)> pixel;
};

// Tests pick entries 1 and 2 by index, so the order matters.
const Picture kPictures[] = {
    {"one alpha", [](int x, int y) { return qRgba(x * 9 % 256, y * 5 % 256, 200, 0xC0); }},
    {"alpha changing every pixel", [](int x, int y) { return qRgba(250, x * 3 % 256, 7, (x * 7 + y * 13) % 256); }},
    {"clear, opaque and translucent runs",
     [](int x, int y) {
       // The pattern repeats every 60 pixels and shifts by one every three rows. Bands 0 to 19 are
       // clear, 20 to 34 opaque, 35 to 37 a short run of 0x80, 38 to 49 a longer one of 0x33, and
       // 50 to 59 switch between opaque and clear at every pixel.
       const int band = (x + y / 3) % 60;
       const int alpha = band < 20 ? 0 : band < 35 ? 255 : band < 38 ? 0x80 : band < 50 ? 0x33 : band % 2 ? 0 : 255;
       return qRgba(x % 256, 90, y % 256, alpha);
     }},
    {"a disc", [](int x, int y) { return (x - 40) * (x - 40) + (y - 30) * (y - 30) < 900 ? 0xE0F0F0F0u : 0u; }},
};

}  // namespace

TEST(AlphaRuns, RunsCoverEveryRowAndNameTheirAlpha) {
  const QImage picture = premultiplied({70, 9}, kPictures[2].pixel);
  const AlphaRuns runs(picture);
  for (int y = 0; y < picture.height(); ++y) {
    int next = 0;
    for (const AlphaRuns::Run* run = runs.rowBegin(y); run != runs.rowEnd(y); ++run) {
      // Each run must start where the last one ended, so there are no gaps or overlaps; the check
      // after the loop makes the lengths add up to the width.
      EXPECT_EQ(run->start, next) << y;
      next += run->length;
      for (int x = run->start; x < run->start + run->length; ++x) {
        const int alpha = qAlpha(picture.pixel(x, y));
        // A run of any other kind promises nothing about its alpha, so only its position is
        // checked.
        if (run->kind == AlphaRuns::Kind::Clear) {
          EXPECT_EQ(alpha, 0) << x << "," << y;
        } else if (run->kind == AlphaRuns::Kind::Opaque) {
          EXPECT_EQ(alpha, 255) << x << "," << y;
        } else if (run->kind == AlphaRuns::Kind::Uniform) {
          EXPECT_EQ(alpha, run->alpha) << x << "," << y;
        }
      }
    }
    EXPECT_EQ(next, picture.width()) << y;
  }
}

// Every path, every kind of run, and pictures that hang over each edge of
// the frame: the pixels are the exact blend inside, untouched outside.
TEST(AlphaRuns, BlendIsExactOnEveryPathAndClipsToTheFrame) {
  const QSize frameSize(150, 90);
  const QImage background = frame(frameSize);
  // For a picture of 83 by 61 these are: wholly inside, over the top left corner, over the bottom
  // right, over the bottom left, one column left inside at the right edge, and wholly outside.
  const QPoint places[] = {{5, 7}, {-23, -11}, {110, 60}, {-5, 70}, {149, 0}, {200, 10}};
  for (const Picture& p : kPictures) {
    const QImage picture = premultiplied({83, 61}, p.pixel);
    for (const AlphaRuns::Path path : {AlphaRuns::Path::Reference, AlphaRuns::Path::Avx2}) {
      if (!AlphaRuns::pathAvailable(path)) continue;
      AlphaRuns runs(picture);
      runs.setPath(path);
      for (const QPoint at : places) {
        // Each placement starts from an untouched copy, and `background` stays as the source of
        // the expected values.
        QImage target = background.copy();
        runs.blend(picture, target, at);
        for (int y = 0; y < frameSize.height(); ++y) {
          for (int x = 0; x < frameSize.width(); ++x) {
            const QPoint inPicture = QPoint(x, y) - at;
            const uint32_t under = background.pixel(x, y);
            const uint32_t expected = picture.rect().contains(inPicture)
                                          ? expectedOver(picture.pixel(inPicture), under)
                                          : under;
            ASSERT_EQ(target.pixel(x, y), expected) << p.name << " path " << int(path) << " at " << at.x() << ","
                                                    << at.y() << " pixel " << x << "," << y;
          }
        }
      }
    }
  }
}

// The one-alpha rows use a precomputed rounding factor per alpha: every
// alpha against every channel value.
TEST(AlphaRuns, UniformRowsAreExactForEveryAlphaAndChannel) {
  std::vector<uint32_t> under(256), over(256), blended(256);
  for (int alpha = 0; alpha < 256; ++alpha) {
    for (int value = 0; value < 256; ++value) {
      // Red and blue run up from 0 to 255 while green runs down, so each channel value is met in
      // one row.
      under[size_t(value)] = uint32_t(0xFF000000u | (value << 16) | ((255 - value) << 8) | value);
      // Red and blue are zero, so they show the rounded product alone. Green is half the alpha,
      // since a premultiplied channel must not exceed its alpha.
      over[size_t(value)] = uint32_t(alpha) << 24 | uint32_t(alpha / 2) << 8;
    }
    for (const AlphaRuns::Path path : {AlphaRuns::Path::Reference, AlphaRuns::Path::Avx2}) {
      if (!AlphaRuns::pathAvailable(path)) continue;
      // The row is blended in place, so it is refilled for each path.
      blended = under;
      AlphaRuns::blendUniformRow(over.data(), blended.data(), 256, uint8_t(alpha), path);
      for (size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(blended[i], expectedOver(over[i], under[i])) << "alpha " << alpha << " value " << i;
      }
    }
  }
}

TEST(AlphaRuns, OtherTargetFormatsAreBlendedByThePainter) {
  const QImage picture = premultiplied({40, 30}, kPictures[1].pixel);
  QImage target = frame({60, 50}).convertToFormat(QImage::Format_ARGB32);
  // Copied before the blend, so that both results start from the same pixels.
  QImage painted = target.copy();
  AlphaRuns(picture).blend(picture, target, QPoint(3, 4));
  QPainter(&painted).drawImage(QPoint(3, 4), picture);
  EXPECT_EQ(target, painted);
}
