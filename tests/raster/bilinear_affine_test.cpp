/*
 * Checks BilinearAffine, which draws a picture through an affine transform over a background. The
 * plain Reference path is held to independent yardsticks: exact copies, a floating-point bilinear
 * filter written out here, and Qt's smooth scaling, the last two within a few levels. The vector
 * paths and the splits over threads must then equal another draw of the kernel bit for bit. Paths
 * the processor lacks are skipped in those comparisons. The remaining tests cover drawing in
 * place, clips, and a target whose pixels another image still shares.
 */
#include "bilinear_affine.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <random>

using namespace slideshow;

namespace {

// A smooth picture: neighbouring pixels differ by a few levels at most.
QImage gradient(QSize size) {
  // Red rises by 2 a column, green by 3 a row and blue by 1 along either, so filters that differ
  // slightly in position differ by few levels. The modulo would break that with a jump at x = 128
  // or y = 86; the pictures made here are at most 80 by 60 and stay below it.
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x * 2 % 256, y * 3 % 256, (x + y) % 256));
  return image;
}

QImage flat(QSize size, QRgb colour) { return support::solidPicture(size, colour); }

// The largest gap in any one channel, not a sum. Alpha counts as well, so a pixel that should be
// opaque and is not shows up.
int largestDifference(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                   std::abs(qAlpha(a) - qAlpha(b))});
}

// Starts from a null target, so the kernel has to give it size and format itself. Path and picture
// are set before the draw, on a kernel of its own, so nothing carries over from one call to the
// next.
QImage draw(const QImage& picture, const QImage& background, const QTransform& transform,
            BilinearAffine::Path path, int threads = 1) {
  BilinearAffine kernel;
  kernel.setPath(path);
  kernel.setPicture(picture);
  QImage target;
  kernel.draw(target, background, transform, threads);
  return target;
}

TEST(BilinearAffine, WholePixelMoveCopiesThePictureOverTheBackground) {
  const QImage picture = support::noisePicture(QSize(7, 5), 1, false);
  const QImage background = support::noisePicture(QSize(20, 12), 2, false);
  for (const auto path : {BilinearAffine::Path::Reference, BilinearAffine::Path::Avx2, BilinearAffine::Path::Avx512}) {
    const QImage target = draw(picture, background, QTransform::fromTranslate(3, 4), path);
    ASSERT_EQ(target.size(), background.size());
    ASSERT_EQ(target.format(), QImage::Format_RGB32);
    for (int y = 0; y < target.height(); ++y) {
      for (int x = 0; x < target.width(); ++x) {
        // The 7 by 5 picture moved by (3, 4) covers columns 3 to 9 and rows 4 to 8. A whole-pixel
        // move leaves no fraction to weigh, so the values must be exact.
        const bool inside = x >= 3 && x < 10 && y >= 4 && y < 9;
        const QRgb expected = inside ? picture.pixel(x - 3, y - 4) : background.pixel(x, y);
        ASSERT_EQ(target.pixel(x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST(BilinearAffine, HalfPixelOffsetFadesTheEdgesHalfWayIntoTheBackground) {
  const QImage target = draw(flat(QSize(4, 4), 0xFFFFFFFF), flat(QSize(10, 8), 0xFF000000),
                             QTransform::fromTranslate(2.5, 2), BilinearAffine::Path::Reference);
  // Column 2 has its centre at 2.5, which maps back to 0 and so lies half-way between the clear
  // pixel at -1 and picture pixel 0: 255 / 2 = 127.5, rounded to 0x80. Column 6 mirrors it at the
  // right edge. Columns 3 to 5 fall between two white pixels and stay full.
  for (int y = 2; y < 6; ++y) {
    EXPECT_EQ(target.pixel(1, y), 0xFF000000u);
    EXPECT_EQ(target.pixel(2, y), 0xFF808080u);  // half the picture's white, over black
    for (int x = 3; x < 6; ++x) EXPECT_EQ(target.pixel(x, y), 0xFFFFFFFFu);
    EXPECT_EQ(target.pixel(6, y), 0xFF808080u);
    EXPECT_EQ(target.pixel(7, y), 0xFF000000u);
  }
  // The move down is a whole 2 pixels, so rows 1 and 6, just outside the four covered rows, get no
  // share of the picture.
  EXPECT_EQ(target.pixel(4, 1), 0xFF000000u);
  EXPECT_EQ(target.pixel(4, 6), 0xFF000000u);
}

// The picture sampled at each target pixel's centre, mapped back, with
// bilinear weights and clear pixels around it, over the background.
QRgb expectedPixel(const QImage& picture, const QImage& background, const QTransform& inverse, int x, int y) {
  // Positions count from pixel corners and texels from their centres, hence half a pixel added
  // before the mapping and taken off after it. Under a move by 2.5, target column 2 gives 2.5 -
  // 2.5 - 0.5 = -0.5.
  const QPointF at = inverse.map(QPointF(x + 0.5, y + 0.5)) - QPointF(0.5, 0.5);
  // floor, not a plain cast: -0.5 must give texel -1 with a fraction of 0.5. A cast would give
  // texel 0 and a negative weight.
  const int x0 = int(std::floor(at.x())), y0 = int(std::floor(at.y()));
  const double fx = at.x() - x0, fy = at.y() - y0;
  const auto texel = [&](int tx, int ty) -> QRgb {
    // Outside the picture a tap adds nothing to colour or alpha, which is what fades the edge into
    // the background.
    return tx < 0 || ty < 0 || tx >= picture.width() || ty >= picture.height() ? 0 : picture.pixel(tx, ty);
  };
  double channels[4] = {0, 0, 0, 0};
  const struct {
    int dx, dy;
    double weight;
  } taps[] = {{0, 0, (1 - fx) * (1 - fy)}, {1, 0, fx * (1 - fy)}, {0, 1, (1 - fx) * fy}, {1, 1, fx * fy}};
  for (const auto& tap : taps) {
    const QRgb p = texel(x0 + tap.dx, y0 + tap.dy);
    channels[0] += tap.weight * qRed(p);
    channels[1] += tap.weight * qGreen(p);
    channels[2] += tap.weight * qBlue(p);
    channels[3] += tap.weight * qAlpha(p);
  }
  const QRgb back = background.pixel(x, y);
  // The summed alpha is the picture's coverage and the background keeps the rest. The colour sums
  // already carry that coverage, so they are added without another multiplication. This holds for
  // opaque pictures such as the gradient; for translucent ones pixel() returns colours not
  // multiplied by alpha.
  const double keep = (255 - channels[3]) / 255;
  return qRgb(int(std::lround(channels[0] + qRed(back) * keep)), int(std::lround(channels[1] + qGreen(back) * keep)),
              int(std::lround(channels[2] + qBlue(back) * keep)));
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct TransformCase {
  const char* name;
  QTransform transform;
};

std::ostream& operator<<(std::ostream& out, const TransformCase& c) { return out << c.name; }

// Qt applies a product from left to right: point (30, 20), near the middle of a 61 by 41 picture,
// goes to the origin, the picture turns about it and goes back, then is scaled and moved. For
// slow_zoom that point lands at 30 * 1.07 + 10.3 = 42.4 across and 20 * 1.07 + 7.6 = 29 down.
QTransform turned(double degrees, double scale, double dx, double dy) {
  return QTransform::fromTranslate(-30, -20) * QTransform().rotate(degrees) * QTransform::fromTranslate(30, 20) *
         QTransform::fromScale(scale, scale) * QTransform::fromTranslate(dx, dy);
}

// Holds no state; it ties the two TEST_P bodies below to the list of transforms, so that each body
// runs once for every transform.
class BilinearAffineCases : public ::testing::TestWithParam<TransformCase> {};

TEST_P(BilinearAffineCases, ReferenceIsTheBilinearFilterOfThePicture) {
  const QImage picture = gradient(QSize(61, 41));
  const QImage background = support::noisePicture(QSize(96, 72), 5, false);
  const QTransform& transform = GetParam().transform;
  const QImage target = draw(picture, background, transform, BilinearAffine::Path::Reference);
  // The kernel is given the forward transform, while expectedPixel goes from a target pixel back
  // to the picture.
  const QTransform inverse = transform.inverted();
  int worst = 0;
  for (int y = 0; y < target.height(); ++y)
    for (int x = 0; x < target.width(); ++x)
      worst = std::max(worst, largestDifference(target.pixel(x, y), expectedPixel(picture, background, inverse, x, y)));
  // Weights of 6 bits place a sample within 1/64 of a pixel: a step of 255
  // at the picture's edge moves by at most 4 levels.
  EXPECT_LE(worst, 4);
}

// An opaque picture inside a clear one-pixel edge, like ImageFrame with tilt.
QImage edged(const QImage& opaque) {
  // Two pixels larger each way: the 59 by 39 noise becomes 61 by 41, the size of the other
  // pictures it is tested beside.
  QImage framed(opaque.width() + 2, opaque.height() + 2, QImage::Format_ARGB32_Premultiplied);
  // A new QImage's memory is not initialised, so the edge is clear only because of this fill.
  framed.fill(0);
  for (int y = 0; y < opaque.height(); ++y)
    for (int x = 0; x < opaque.width(); ++x) framed.setPixel(x + 1, y + 1, opaque.pixel(x, y));
  return framed;
}

// The reference is drawn on one thread and the fast path on two, so a wrong split of the rows
// fails here as well as a wrong pixel.
TEST_P(BilinearAffineCases, FastPathsEqualTheReferenceBitForBit) {
  const struct {
    const char* name;
    QImage picture;
  } pictures[] = {{"opaque", support::noisePicture(QSize(61, 41), 7, false)},
                  {"translucent", support::noisePicture(QSize(61, 41), 7, true)},
                  {"clear edge", edged(support::noisePicture(QSize(59, 39), 9, false))}};
  const QImage background = support::noisePicture(QSize(96, 72), 8, false);
  const struct {
    const char* name;
    BilinearAffine::Path path;
  } paths[] = {{"AVX2", BilinearAffine::Path::Avx2}, {"AVX-512", BilinearAffine::Path::Avx512}};
  for (const auto& path : paths) {
    // A processor without the instructions is reported and passed over, not failed.
    if (!BilinearAffine::pathAvailable(path.path)) {
      std::cout << "no " << path.name << " on this processor\n";
      continue;
    }
    for (const auto& picture : pictures) {
      const QImage reference =
          draw(picture.picture, background, GetParam().transform, BilinearAffine::Path::Reference);
      const QImage fast = draw(picture.picture, background, GetParam().transform, path.path, 2);
      for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x)
          ASSERT_EQ(fast.pixel(x, y), reference.pixel(x, y))
              << x << "," << y << " " << picture.name << " " << path.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, BilinearAffineCases,
    ::testing::Values(TransformCase{"slow_zoom", turned(0, 1.07, 10.3, 7.6)},
                      TransformCase{"tilt_left", turned(-4.5, 1.13, 12.25, 9.5)},
                      TransformCase{"tilt_right", turned(3.2, 1.2, 8.9, 11.1)},
                      TransformCase{"shrunk", turned(1, 0.7, 20.4, 15.2)},
                      // Sixteen samples about two texels apart: the widest window of texels and just past it.
                      TransformCase{"halved", turned(0, 0.49, 30.3, 20.6)},
                      TransformCase{"halved_tilted", turned(-1.5, 0.52, 30.3, 20.6)},
                      TransformCase{"steep", turned(35, 1.0, 25, 3)},
                      TransformCase{"mirrored", QTransform(-1.1, 0, 0, 1.1, 80.5, 5.25)},
                      TransformCase{"overhanging", turned(2, 2.5, -40.3, -30.7)}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture scaled up into a rectangle with its edges repeated looks like
// the smooth scaling of the picture laid there, on every path; outside the
// rectangle the background stays.
TEST(BilinearAffine, RepeatedEdgesScaleIntoTheClipLikeSmoothScaling) {
  const QImage picture = gradient(QSize(13, 9));
  const QImage background = support::noisePicture(QSize(64, 48), 6, false);
  const struct {
    const char* name;
    QRect rect;
  } cases[] = {{"four times", QRect(5, 3, 52, 36)},
               {"uneven", QRect(2, 7, 41, 29)},
               {"overhanging", QRect(30, 20, 52, 36)}};
  for (const auto& c : cases) {
    // A copy, because the painter writes into it while the background is still needed for the
    // draws and the check outside the rectangle.
    QImage expected = background.copy();
    // The painter is a temporary and ends with this statement, so `expected` is no longer being
    // painted on when its pixels are read.
    QPainter(&expected).drawImage(c.rect.topLeft(),
                                  picture.scaled(c.rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // One scale for each axis: the uneven case stretches 13 columns to 41, about 3.15 times, and 9
    // rows to 29, about 3.22 times.
    const double scaleX = double(c.rect.width()) / picture.width();
    const double scaleY = double(c.rect.height()) / picture.height();
    const QTransform placement =
        QTransform::fromScale(scaleX, scaleY) * QTransform::fromTranslate(c.rect.x(), c.rect.y());
    QImage reference;
    using Path = BilinearAffine::Path;
    for (const auto path : {Path::Reference, Path::Avx2, Path::Avx512}) {
      if (!BilinearAffine::pathAvailable(path)) continue;
      BilinearAffine kernel;
      kernel.setPath(path);
      kernel.setPicture(picture, BilinearAffine::Edge::Repeated);
      QImage target;
      kernel.draw(target, background, placement, 2, c.rect);
      // The first path that runs, Reference, sets the frame and is compared with itself; the later
      // ones must equal it exactly. Only this one frame is then measured against Qt.
      if (reference.isNull()) reference = target;
      ASSERT_EQ(target, reference) << c.name << " path " << int(path);
    }
    int worst = 0;
    for (int y = 0; y < background.height(); ++y) {
      for (int x = 0; x < background.width(); ++x) {
        if (!c.rect.contains(x, y)) {
          ASSERT_EQ(reference.pixel(x, y), background.pixel(x, y)) << c.name << " " << x << "," << y;
        }
        // Runs over the whole target. Outside the rectangle both frames hold the background and
        // add nothing.
        worst = std::max(worst, largestDifference(reference.pixel(x, y), expected.pixel(x, y)));
      }
    }
    EXPECT_LE(worst, 4) << c.name;
  }
}

// The target's 151 rows divide evenly by neither 2 nor 3, so the threads cannot all get equal
// shares. The picture is drawn with the Automatic path, and the frames must be equal, not just
// close.
TEST(BilinearAffine, ThreadsShareRowsWithoutChangingTheFrame) {
  const QImage picture = support::noisePicture(QSize(150, 90), 3, true);
  const QImage background = support::noisePicture(QSize(200, 151), 4, false);
  const QTransform transform = turned(-2.5, 1.1, 5.5, 3.3);
  const QImage one = draw(picture, background, transform, BilinearAffine::Path::Automatic, 1);
  for (const int threads : {2, 3}) {
    EXPECT_EQ(draw(picture, background, transform, BilinearAffine::Path::Automatic, threads), one) << threads;
  }
}

// Drawing in place gives inside the clip what drawing over a copy of the
// target gives, on every path and split, and leaves every other pixel as it
// was; a translucent picture blends over the target's own pixels.
TEST(BilinearAffine, InPlaceDrawEqualsTheDrawOverTheTargetInsideTheClip) {
  const QImage background = support::noisePicture(QSize(96, 70), 8, false);
  const struct {
    const char* name;
    QImage picture;
    QTransform transform;
    QRect clip;
  } cases[] = {{"halved into a rectangle", gradient(QSize(80, 60)), QTransform(0.5, 0, 0, 0.5, 10, 7), QRect(10, 7, 40, 30)},
               {"squeezed across", gradient(QSize(80, 60)), QTransform(0.3, 0, 0, 1, 60, 0), QRect(60, 0, 24, 60)},
               {"clip past the picture", gradient(QSize(20, 20)), QTransform::fromTranslate(3.5, 2.25), QRect(0, 0, 50, 40)},
               {"translucent and turned", support::noisePicture(QSize(40, 30), 9, true), turned(10, 0.9, 20, 10), QRect(5, 5, 80, 60)}};
  using Path = BilinearAffine::Path;
  for (const auto& c : cases) {
    for (const auto path : {Path::Reference, Path::Avx2, Path::Avx512}) {
      if (!BilinearAffine::pathAvailable(path)) continue;
      BilinearAffine kernel;
      kernel.setPath(path);
      kernel.setPicture(c.picture, BilinearAffine::Edge::Repeated);
      QImage expected;
      // draw() builds the expected frame in an image of its own from the background. Using the
      // same path as the in-place draw leaves the way of drawing as the only difference.
      kernel.draw(expected, background, c.transform, 1, c.clip);
      for (const int threads : {1, 2}) {
        // A fresh copy for each run, since drawing in place changes it and a translucent picture
        // would blend a second time over its own result.
        QImage target = background.copy();
        kernel.drawInPlace(target, c.transform, c.clip, threads);
        // Compares whole images, so a pixel written outside the clip fails too.
        ASSERT_EQ(target, expected) << c.name << " path " << int(path) << " threads " << threads;
      }
    }
  }
  // An empty clip or a clip outside the target draws nothing.
  BilinearAffine kernel;
  kernel.setPicture(gradient(QSize(8, 8)));
  QImage target = background.copy();
  // Both calls work on the same target, which is compared once after them: neither may have
  // changed a pixel.
  kernel.drawInPlace(target, QTransform(), QRect(200, 200, 10, 10));
  kernel.drawInPlace(target, QTransform(), QRect());
  EXPECT_EQ(target, background);
}

TEST(BilinearAffine, SharedTargetIsLeftAloneAndGetsMemoryOfItsOwn) {
  const QImage background = flat(QSize(16, 16), 0xFF102030);
  QImage target = flat(QSize(16, 16), 0xFFFFFFFF);
  // Copying a QImage shares its pixels, so from here on a write through the target's old memory
  // would show in `holder`.
  const QImage holder = target;  // the last frame holds the buffer's pixels
  BilinearAffine kernel;
  kernel.setPicture(flat(QSize(4, 4), 0xFFFF0000));
  // The target already has the background's size, so only the sharing stands in the way of using
  // its memory again.
  kernel.draw(target, background, QTransform::fromTranslate(2, 2));
  EXPECT_EQ(holder.pixel(0, 0), 0xFFFFFFFFu);
  // (0, 0) lies outside the 4 by 4 picture placed at (2, 2) and shows the background; (3, 3) lies
  // inside it and shows the red.
  EXPECT_EQ(target.pixel(0, 0), 0xFF102030u);
  EXPECT_EQ(target.pixel(3, 3), 0xFFFF0000u);
}

}  // namespace
