#include "bilinear_scale.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QTransform>

#include <random>
#include <sstream>
#include <string>

using namespace slideshow;

namespace {

// The picture's rectangle `source` stretched onto `destination`, as the zooms place it.
QTransform stretch(const QRectF& source, const QRectF& destination) {
  const double sx = destination.width() / source.width(), sy = destination.height() / source.height();
  return QTransform(sx, 0, 0, sy, destination.left() - source.left() * sx, destination.top() - source.top() * sy);
}

// What BilinearAffine's plain path draws: the frame every path must match.
QImage affineDraw(const QImage& picture, const QImage& background, const QTransform& transform, const QRect& clip) {
  BilinearAffine kernel;
  kernel.setPath(BilinearAffine::Path::Reference);
  kernel.setPicture(picture, BilinearAffine::Edge::Repeated);
  QImage target = background.copy();
  kernel.drawInPlace(target, transform, clip);
  return target;
}

QImage scaleDraw(BilinearScale::Path path, const QImage& picture, const QImage& background,
                 const QTransform& transform, const QRect& clip) {
  BilinearScale scaler;
  scaler.setPath(path);
  scaler.setPicture(picture);
  QImage target = background.copy();
  scaler.drawInPlace(target, transform, clip);
  return target;
}

// Where two frames first differ, for the failure message.
std::string firstDifference(const QImage& a, const QImage& b) {
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        std::ostringstream text;
        text << "(" << x << ", " << y << "): " << std::hex << a.pixel(x, y) << " != " << b.pixel(x, y);
        return text.str();
      }
    }
  }
  return "none";
}

using Path = BilinearScale::Path;
constexpr Path kPaths[] = {Path::Reference, Path::Avx2};

struct ScaleCase {
  const char* name;
  QSize picture;
  QRectF source;  // of the picture
  QRectF destination;  // in the 83 × 67 target
  QRect clip;  // null: the destination's pixels
};

// Every path draws what BilinearAffine draws, bit for bit: downscales (the
// zooms' own, with columns near and far apart), upscales, one axis only,
// whole-pixel copies, one-pixel sources, rectangles that overhang the target
// or the picture's last row and column, clips that cut the rectangle.
TEST(BilinearScale, EveryPathDrawsWhatTheAffineKernelDraws) {
  const QSize targetSize(83, 67);
  const ScaleCase cases[] = {
      {"halved", {97, 61}, {0, 0, 97, 61}, {20, 15, 48, 31}, {}},
      {"just under half", {160, 120}, {0, 0, 160, 120}, {3, 2, 79, 59}, {}},
      {"a quarter", {160, 120}, {0, 0, 160, 120}, {10, 8, 40, 30}, {}},
      {"a tenth", {300, 200}, {0, 0, 300, 200}, {1, 1, 30, 20}, {}},
      {"across only", {97, 61}, {0, 0, 97, 61}, {0, 0, 41, 61}, {}},
      {"down only", {83, 61}, {0, 0, 83, 61}, {0, 30, 83, 30}, {}},
      {"down only, shifted", {90, 61}, {5, 0, 83, 61}, {0, 7, 83, 23}, {}},
      {"whole pixels", {83, 67}, {0, 0, 83, 67}, {0, 0, 83, 67}, {}},
      {"a quarter of the picture halved", {100, 80}, {50, 40, 50, 40}, {55, 40, 25, 20}, {}},
      {"up 3.7 by 2.2", {21, 29}, {0, 0, 21, 29}, {2, 1, 77.7, 63.8}, {}},
      {"up across, down down", {19, 90}, {0, 0, 19, 90}, {0, 0, 80, 45}, {}},
      {"fractional placement", {64, 48}, {0.25, 0.5, 60, 44}, {3.3, 2.7, 37.1, 29.9}, {}},
      {"one column", {1, 40}, {0, 0, 1, 40}, {5, 5, 70, 40}, {}},
      {"one row", {50, 1}, {0, 0, 50, 1}, {2, 30, 75, 9}, {}},
      {"one pixel", {1, 1}, {0, 0, 1, 1}, {10, 10, 33, 17}, {}},
      {"one column of a picture", {40, 30}, {39, 0, 1, 30}, {0, 0, 83, 15}, {}},
      {"overhanging left and top", {97, 61}, {0, 0, 97, 61}, {-20, -9, 60, 40}, {}},
      {"overhanging right and bottom", {97, 61}, {0, 0, 97, 61}, {50, 40, 48, 31}, {}},
      {"bottom-right corner of the picture", {70, 50}, {0, 0, 70, 50}, {0, 0, 83, 67}, {}},
      {"clip inside the rectangle", {97, 61}, {0, 0, 97, 61}, {4, 4, 70, 50}, {13, 9, 31, 27}},
      {"clip past the picture", {40, 30}, {0, 0, 40, 30}, {10, 10, 20, 15}, {0, 0, 83, 67}},
  };
  const QImage background = support::noisePicture(targetSize, 1);
  for (const ScaleCase& c : cases) {
    const QImage picture = support::noisePicture(c.picture, 2);
    const QTransform transform = stretch(c.source, c.destination);
    const QRect clip = c.clip.isNull() ? c.destination.toAlignedRect() : c.clip;
    const QImage expected = affineDraw(picture, background, transform, clip);
    ASSERT_NE(expected, background) << c.name;  // the case draws something
    for (const Path path : kPaths) {
      if (!BilinearScale::pathAvailable(path)) continue;
      const QImage drawn = scaleDraw(path, picture, background, transform, clip);
      ASSERT_EQ(drawn, expected) << c.name << " path " << int(path) << " at " << firstDifference(drawn, expected);
    }
  }
}

// Many stretches of a zoom's kind, each rectangle's width and height drawn
// at random from a few pixels to twice the picture's: every column spacing
// the vector loop meets, every span length modulo its groups.
TEST(BilinearScale, RandomStretchesEqualTheAffineKernel) {
  std::mt19937 random(7);
  const QImage background = support::noisePicture(QSize(150, 40), 3);
  for (int round = 0; round < 300; ++round) {
    const QSize pictureSize(1 + int(random() % 90), 1 + int(random() % 30));
    const QImage picture = support::noisePicture(pictureSize, 10 + uint32_t(round));
    const int width = 1 + int(random() % 150), height = 1 + int(random() % 40);
    const QRect destination(int(random() % uint32_t(151 - width)), int(random() % uint32_t(41 - height)), width,
                            height);
    const QTransform transform = stretch(QRectF(QPointF(0, 0), QSizeF(pictureSize)), destination);
    const QImage expected = affineDraw(picture, background, transform, destination);
    for (const Path path : kPaths) {
      if (!BilinearScale::pathAvailable(path)) continue;
      const QImage drawn = scaleDraw(path, picture, background, transform, destination);
      ASSERT_EQ(drawn, expected) << pictureSize.width() << "x" << pictureSize.height() << " into " << width << "x"
                                 << height << " path " << int(path) << " at " << firstDifference(drawn, expected);
    }
  }
}

// What the separable path does not take, the affine kernel draws: a
// translucent picture over the target, a turned or mirrored one.
TEST(BilinearScale, OtherPlacementsAndTranslucentPicturesFallBackToTheAffineKernel) {
  const QImage background = support::noisePicture(QSize(60, 50), 4);
  QTransform turned;
  turned.translate(30, 5).rotate(20).scale(0.6, 0.7);
  const struct {
    const char* name;
    QImage picture;
    QTransform transform;
  } cases[] = {{"translucent", support::noisePicture(QSize(40, 30), 5, true), stretch({0, 0, 40, 30}, {5, 5, 30, 22})},
               {"turned", support::noisePicture(QSize(40, 30), 6), turned},
               {"mirrored", support::noisePicture(QSize(40, 30), 7), QTransform(-0.8, 0, 0, 0.9, 45, 3)}};
  for (const auto& c : cases) {
    const QRect clip(0, 0, 60, 50);
    const QImage expected = affineDraw(c.picture, background, c.transform, clip);
    ASSERT_NE(expected, background) << c.name;
    for (const Path path : kPaths) {
      if (!BilinearScale::pathAvailable(path)) continue;
      EXPECT_EQ(scaleDraw(path, c.picture, background, c.transform, clip), expected) << c.name << " " << int(path);
    }
  }
  // No picture, or a clip outside the target: nothing is drawn.
  BilinearScale empty;
  QImage target = background.copy();
  empty.drawInPlace(target, QTransform(), QRect(0, 0, 60, 50));
  BilinearScale scaler;
  scaler.setPicture(support::noisePicture(QSize(8, 8), 8));
  scaler.drawInPlace(target, QTransform(), QRect(100, 100, 10, 10));
  EXPECT_EQ(target, background);
}

}  // namespace
