#include "gradient_fill.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

using namespace slideshow;

namespace {

constexpr QRgb kColour1 = 0xFF102030u;  // alpha set: the fill must not keep it anyway
constexpr QRgb kColour2 = 0x00F0A005u;  // alpha 0 given: the result is still opaque

// One channel of step s out of `last`, straight from the rule:
// c1 + (c2 − c1) × s ÷ last, rounded half away from zero.
int channelAt(int c1, int c2, int s, int last) {
  if (last == 0) return c1;
  return c1 + int(std::lround(double(c2 - c1) * s / last));
}

QRgb colourAt(int s, int last) {
  return qRgb(channelAt(qRed(kColour1), qRed(kColour2), s, last),
              channelAt(qGreen(kColour1), qGreen(kColour2), s, last),
              channelAt(qBlue(kColour1), qBlue(kColour2), s, last));
}

QImage filled(int kind, int width, int height, QImage::Format format = QImage::Format_RGB32) {
  QImage image(width, height, format);
  image.fill(0x12345678u);
  fillGradient(image, kind, kColour1, kColour2);
  return image;
}

struct Probe {
  int x, y;
  int step;
};

// Steps at chosen pixels, each worked out by hand from the kind's rule.
struct ExactCase {
  const char* what;
  int kind, width, height, last;
  std::vector<Probe> probes;
};

}  // namespace

TEST(GradientFill, KindNumbersFollowTheTableAndFallBackToTheFirstEntry) {
  const int expected[][2] = {{1, 1}, {2, 0}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 10}, {8, 12},
                             {0, 1}, {9, 1}, {-1, 1}, {1000, 1}};
  for (const auto& [number, kind] : expected) EXPECT_EQ(gradientKindForNumber(number), kind) << number;
}

TEST(GradientFill, BandsAndMirroredSteps) {
  const ExactCase cases[] = {
      // 256 columns [i W/256, (i+1) W/256): W = 1000 → band 1 starts at 3, band 255 at 996.
      {"kind 0, 1000 wide", 0, 1000, 3, 255,
       {{0, 0, 0}, {2, 1, 0}, {3, 2, 1}, {500, 0, 128}, {995, 0, 254}, {996, 2, 255}, {999, 1, 255}}},
      // Narrower than 256: 100 columns, column x is band ⌈256 (x + 1) / 100⌉ − 1.
      {"kind 0, 100 wide", 0, 100, 1, 255, {{0, 0, 2}, {1, 0, 5}, {50, 0, 130}, {99, 0, 255}}},
      {"kind 1, 300 high", 1, 2, 300, 255,
       {{0, 0, 0}, {1, 1, 1}, {1, 2, 2}, {0, 150, 128}, {0, 297, 254}, {1, 298, 255}, {1, 299, 255}}},
      // Rectangle k spans [k W/512, W − k W/512) × [k H/512, H − k H/512): with W = 600 rectangle 5
      // starts at column 5 and rectangle 86 at column 100; with H = 520 rectangle 255 starts at row 258.
      {"kind 3", 3, 600, 520, 255,
       {{0, 0, 0}, {599, 519, 0}, {5, 300, 5}, {300, 2, 2}, {300, 259, 255}, {299, 260, 255}, {100, 100, 86},
        {100, 300, 86}}},
      // Mirrored rows, H = 9: steps 0 1 2 3 4 3 2 1 0 of last 4.
      {"kind 4, odd height", 4, 3, 9, 4, {{0, 0, 0}, {1, 3, 3}, {2, 4, 4}, {0, 5, 3}, {1, 8, 0}}},
      // H = 8: 0 1 2 3 3 2 1 0 of last 3; both middle rows colour 2.
      {"kind 4, even height", 4, 2, 8, 3, {{0, 0, 0}, {1, 3, 3}, {0, 4, 3}, {1, 7, 0}}},
      {"kind 5", 5, 11, 2, 5, {{0, 0, 0}, {5, 1, 5}, {4, 0, 4}, {6, 1, 4}, {10, 0, 0}}},
      {"kind 5, one column", 5, 1, 3, 0, {{0, 0, 0}, {0, 2, 0}}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(gradientLastStep(c.kind, c.width, c.height), c.last) << c.what;
    const QImage image = filled(c.kind, c.width, c.height);
    for (const Probe& p : c.probes) {
      EXPECT_EQ(gradientStep(c.kind, c.width, c.height, p.x, p.y), p.step) << c.what << " at " << p.x << "," << p.y;
      EXPECT_EQ(image.pixel(p.x, p.y), colourAt(p.step, c.last)) << c.what << " at " << p.x << "," << p.y;
    }
  }
}

TEST(GradientFill, StepColoursRoundHalvesAwayFromZero) {
  // Last step 2 (kind 4, five rows): step 1 is exactly half way.
  const struct {
    QRgb c1, c2, middle;
  } cases[] = {
      {qRgb(0, 0, 0), qRgb(1, 3, 255), qRgb(1, 2, 128)},
      {qRgb(1, 3, 255), qRgb(0, 0, 0), qRgb(0, 1, 127)},
      {qRgb(7, 7, 7), qRgb(7, 7, 7), qRgb(7, 7, 7)},
  };
  for (const auto& c : cases) {
    QImage image(1, 5, QImage::Format_RGB32);
    fillGradient(image, 4, c.c1, c.c2);
    EXPECT_EQ(image.pixel(0, 1), c.middle) << std::hex << c.c1;
    EXPECT_EQ(image.pixel(0, 0), c.c1 | 0xFF000000u);
    EXPECT_EQ(image.pixel(0, 2), c.c2 | 0xFF000000u);
  }
}

TEST(GradientFill, EllipsesFanAndDiagonalReadAsDescribed) {
  const QRgb c1 = colourAt(0, 1);
  const QRgb c2 = colourAt(1, 1);
  const int w = 320, h = 200;
  {
    const QImage image = filled(2, w, h);
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)}) {
      EXPECT_EQ(image.pixel(corner), c1) << "ellipses, corner " << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(image.pixel(w / 2, h / 2), c2);
    // The middle of the top edge lies inside the largest ellipses, 99.5 / 125 of the
    // vertical semi-axis from the centre: step ⌊156 × (1 − 0.796)⌋ = 31.
    EXPECT_EQ(gradientStep(2, w, h, w / 2, 0), 31);
    // Steps grow towards the centre along the diagonal.
    int previous = -1;
    for (int i = 0; i < h / 2; ++i) {
      const int step = gradientStep(2, w, h, i * w / h, i);
      EXPECT_GE(step, previous) << i;
      previous = step;
    }
  }
  {
    const QImage image = filled(10, w, h);
    EXPECT_EQ(image.pixel(0, 0), c1);
    EXPECT_EQ(image.pixel(w - 1, 0), c2);
    EXPECT_EQ(image.pixel(w - 1, h - 1), c1);
    EXPECT_EQ(image.pixel(0, h - 1), c2);
    EXPECT_EQ(gradientStep(10, w, h, w / 2, 0), 128);  // middle of the top edge: half way
    EXPECT_EQ(gradientStep(10, w, h, 0, h / 2 - 1), 127);  // the left edge, just above the middle
    EXPECT_EQ(gradientStep(10, w, h, 0, h / 2), 128);      // and just below it
    EXPECT_EQ(gradientStep(10, w + 1, h + 1, w / 2, h / 2), 127);  // the centre pixel of odd sizes
    // Along the top edge the steps run left to right through all 256.
    for (int x = 0; x + 1 < w; ++x) EXPECT_LE(gradientStep(10, w, h, x, 0), gradientStep(10, w, h, x + 1, 0));
  }
  {
    const QImage image = filled(12, w, h);
    EXPECT_EQ(image.pixel(0, 0), c1);
    EXPECT_EQ(image.pixel(w - 1, h - 1), c2);
    EXPECT_EQ(gradientStep(12, w, h, w - 1, 0), 128);  // the other corners are half way
    EXPECT_EQ(gradientStep(12, w, h, 0, h - 1), 127);
    EXPECT_EQ(gradientStep(12, w, h, w / 2, h / 2), 128);
  }
}

// The span fills against the per-pixel rule, at awkward sizes: odd, tiny,
// narrower than the band count, very wide and very tall.
TEST(GradientFill, FastFillMatchesThePerPixelRule) {
  const int kinds[] = {0, 1, 2, 3, 4, 5, 10, 12};
  const QSize sizes[] = {{1, 1},   {2, 1},  {1, 2},   {3, 3},     {7, 5},    {16, 9},
                         {33, 40}, {257, 3}, {5, 300}, {301, 171}, {640, 480}};
  for (const int kind : kinds) {
    for (const QSize size : sizes) {
      const int last = gradientLastStep(kind, size.width(), size.height());
      const QImage image = filled(kind, size.width(), size.height());
      int mismatches = 0;
      for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
          const int step = gradientStep(kind, size.width(), size.height(), x, y);
          ASSERT_TRUE(step >= 0 && step <= last) << kind;
          if (image.pixel(x, y) != colourAt(step, last) && ++mismatches <= 3) {
            ADD_FAILURE() << "kind " << kind << " " << size.width() << "x" << size.height() << " at " << x << ","
                          << y << ": step " << step;
          }
        }
      }
      EXPECT_EQ(mismatches, 0) << "kind " << kind << " " << size.width() << "x" << size.height();
    }
  }
}

TEST(GradientFill, EveryFormatEndsOpaqueAndUnknownKindsPaintAsKindOne) {
  const QImage reference = filled(1, 40, 300);
  for (const auto format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                            QImage::Format_RGB888}) {
    const QImage image = filled(1, 40, 300, format);
    EXPECT_EQ(image.format(), format);
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), reference) << format;
    EXPECT_EQ(qAlpha(image.pixel(3, 299)), 255);
  }
  for (const int kind : {-1, 6, 7, 11, 13}) EXPECT_EQ(filled(kind, 40, 300), reference) << kind;

  QImage empty;
  fillGradient(empty, 0, kColour1, kColour2);  // nothing to do, no crash
  EXPECT_TRUE(empty.isNull());
}
