/*
 * Checks AreaReduction, which shrinks a picture fed to it one row at a time, against two
 * yardsticks: Qt's smooth scaling, and its own reference path. Each pixel check runs the same way:
 * a seeded noise picture goes through reducedRowByRow, and firstDifference turns the result into a
 * text that must be empty. A last test covers the sizes the class declines and a picture that ends
 * a row early.
 */
#include "area_reduction.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using slideshow::AreaReduction;

namespace {

// Needs 32 bits a pixel, since each scan line is handed over as uint32_t. Rows go in from the top,
// one call each. Sizes the reduction does not take give a null image, which callers have to tell
// apart from a result.
QImage reducedRowByRow(const QImage& picture, QSize to, AreaReduction::Path path = AreaReduction::Path::Automatic) {
  AreaReduction reduction(picture.size(), to);
  if (reduction.isNull()) return QImage();
  reduction.setPath(path);
  for (int y = 0; y < picture.height(); ++y) {
    reduction.addRow(reinterpret_cast<const uint32_t*>(picture.constScanLine(y)));
  }
  return reduction.take();
}

// The first pixel that differs, or an empty string.
std::string firstDifference(const QImage& got, const QImage& want) {
  // Compared first because the loops index both pictures by the size of `want`. A null result
  // against a real picture ends here too, but two null pictures pass as equal, so a caller has to
  // rule that out itself.
  if (got.size() != want.size()) return "sizes differ";
  for (int y = 0; y < want.height(); ++y) {
    for (int x = 0; x < want.width(); ++x) {
      if (got.pixel(x, y) != want.pixel(x, y)) {
        std::ostringstream text;
        text << "(" << x << ", " << y << "): " << std::hex << got.pixel(x, y) << " against " << want.pixel(x, y);
        return text.str();
      }
    }
  }
  return {};
}

// The ASSERT leaves only this function, so a loop of cases goes on with its next size. Qt's result
// is converted to RGB32 so that pixel() reads an alpha of 255 on the wanted side.
void expectLikeQtSmoothScaling(QSize from, QSize to, uint32_t seed) {
  const QImage picture = support::noisePicture(from, seed);
  ASSERT_TRUE(AreaReduction::reduces(from, to)) << from.width() << "x" << from.height();
  const QImage want = picture.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(firstDifference(reducedRowByRow(picture, to), want), "")
      << from.width() << "x" << from.height() << " to " << to.width() << "x" << to.height();
}

TEST(AreaReduction, MatchesQtSmoothScalingPixelForPixel) {
  // The photo sizes of a show (a DCT-scaled decode to its placed size at
  // 1080p and 4K), sizes one short of the source, prime sizes and steep
  // reductions of a hundred rows and more into one.
  const struct {
    QSize from, to;
  } cases[] = {
      {{4500, 3000}, {3240, 2160}}, {{2250, 1500}, {1620, 1080}}, {{3750, 2500}, {3240, 2160}},
      {{2000, 1500}, {1920, 1080}}, {{641, 479}, {640, 478}},      {{997, 613}, {101, 67}},
      {{1201, 800}, {7, 5}},        {{800, 1201}, {1, 1}},         {{2, 2}, {1, 1}},
      {{33, 1000}, {32, 3}},        {{1000, 33}, {3, 32}},         {{1920, 1080}, {1919, 1079}},
  };
  uint32_t seed = 1;
  for (const auto& c : cases) expectLikeQtSmoothScaling(c.from, c.to, seed++);
}

TEST(AreaReduction, MatchesQtSmoothScalingOnSeededSizes) {
  // A fixed seed, so a failing size comes back on the next run.
  std::mt19937 random(20270102);
  int checked = 0;
  for (int i = 0; i < 200; ++i) {
    // The source is 2 to 701 pixels a side and the target at least one pixel smaller on both axes.
    // A side of 2 leaves random() % 1 = 0, hence a target side of 1, and the modulo never divides
    // by zero.
    const QSize from(2 + int(random() % 700), 2 + int(random() % 700));
    const QSize to(1 + int(random() % uint32_t(from.width() - 1)), 1 + int(random() % uint32_t(from.height() - 1)));
    if (!AreaReduction::reduces(from, to)) continue;
    expectLikeQtSmoothScaling(from, to, uint32_t(i));
    ++checked;
  }
  // Keeps the test from passing on skipped sizes alone: at least 151 of the 200 must have been
  // compared.
  EXPECT_GT(checked, 150) << "most reductions are this one's";
}

TEST(AreaReduction, VectorPathGivesTheReferencePixels) {
  if (!AreaReduction::pathAvailable(AreaReduction::Path::Avx2)) GTEST_SKIP() << "no AVX2 here";
  // Ratios from 1.01 to 4 on each axis (one, two, three, four and five
  // source pixels across a target pixel), widths that leave columns past
  // the last eight, a picture a group of eight wide and one just short.
  const struct {
    QSize from, to;
  } cases[] = {
      {{1011, 37}, {1001, 31}}, {{203, 101}, {201, 99}},  {{1501, 77}, {1000, 70}}, {{999, 333}, {555, 185}},
      {{1203, 61}, {601, 30}},  {{1999, 95}, {997, 47}},  {{901, 45}, {300, 15}},   {{1003, 41}, {335, 13}},
      {{1601, 83}, {401, 21}},  {{1197, 90}, {299, 22}},  {{37, 29}, {9, 8}},       {{17, 9}, {8, 8}},
      {{16, 9}, {15, 4}},       {{9, 5}, {7, 3}},         {{3750, 25}, {3240, 21}}, {{2250, 15}, {1620, 10}},
  };
  uint32_t seed = 100;
  for (const auto& c : cases) {
    const QImage picture = support::noisePicture(c.from, seed++);
    const QImage want = reducedRowByRow(picture, c.to, AreaReduction::Path::Reference);
    // Without this, a size that both paths decline would compare null with null and pass.
    ASSERT_FALSE(want.isNull()) << c.from.width() << "x" << c.from.height();
    EXPECT_EQ(firstDifference(reducedRowByRow(picture, c.to, AreaReduction::Path::Avx2), want), "")
        << c.from.width() << "x" << c.from.height() << " to " << c.to.width() << "x" << c.to.height();
  }
}

TEST(AreaReduction, TakesOnlyReductionsAndOnlyWhole) {
  EXPECT_FALSE(AreaReduction::reduces({100, 100}, {100, 50}));  // as wide
  EXPECT_FALSE(AreaReduction::reduces({100, 100}, {50, 120}));  // taller
  EXPECT_FALSE(AreaReduction::reduces({100, 100}, {0, 10}));
  EXPECT_TRUE(AreaReduction(QSize(100, 100), QSize(100, 50)).isNull());

  const QImage picture = support::noisePicture({60, 40}, 7);
  // From 60x40 to 20x10, a size the class takes, so the null result below comes from the missing
  // fortieth row and not from the sizes.
  AreaReduction reduction(picture.size(), {20, 10});
  ASSERT_FALSE(reduction.isNull());
  for (int y = 0; y < 39; ++y) reduction.addRow(reinterpret_cast<const uint32_t*>(picture.constScanLine(y)));
  EXPECT_TRUE(reduction.take().isNull()) << "a row short";
}

}  // namespace
