#include "picture_decoder.h"
#include "picture_fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace slideshow;

namespace {

// An 8-bit colour PNG whose rows differ, so that averaging them shows.
QByteArray stripedPng(QSize size, int colorType = 2) {
  const int channels = colorType == 6 ? 4 : 3;
  std::vector<QByteArray> rows;
  rows.reserve(size_t(size.height()));
  for (int y = 0; y < size.height(); ++y) {
    QByteArray row(size.width() * channels, '\0');
    for (int x = 0; x < row.size(); ++x) row[x] = char((x * 7 + y * 13) & 0xFF);
    rows.push_back(row);
  }
  return fixtures::pngFile(size, 8, colorType, rows);
}

// A kB figure of this process's /proc status ("VmRSS", "VmHWM").
qint64 statusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toLongLong();
  }
  return -1;
}

// Starts the peak over at what the process holds now; false where the
// kernel does not allow it.
bool resetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

int largestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return largest;
}

}  // namespace

// A PNG far larger than its cover is read at the cover's size; one near it,
// one small enough, or one with transparency is read whole, bit for bit.
TEST(PngReduction, OnlyLargeOpaquePicturesFarAboveTheirCoverAreReduced) {
  const QByteArray large = stripedPng({5000, 4000});  // 80 MB at full size
  const QByteArray small = stripedPng({600, 400});
  const struct {
    const char* what;
    QByteArray png;
    QSize cover;
    QSize decoded;
  } cases[] = {
      {"large, a fifth of it", large, {1000, 800}, {1000, 800}},
      {"large, no cover", large, {}, {5000, 4000}},
      {"large, half of it", large, {2500, 2000}, {5000, 4000}},  // only 4 times the pixels
      {"small, a tenth of it", small, {60, 40}, {600, 400}},
      {"large with alpha", stripedPng({5000, 4000}, 6), {1000, 800}, {5000, 4000}},
  };
  for (const auto& c : cases) {
    const auto picture = decodePicture(c.png, ".png", c.cover, 0);
    ASSERT_TRUE(picture) << c.what;
    EXPECT_EQ(picture->image.size(), c.decoded) << c.what;
    EXPECT_EQ(picture->fullSize, c.png == small ? QSize(600, 400) : QSize(5000, 4000)) << c.what;
  }

  // The reduced picture comes within two levels of the full decode's smooth scaling.
  const auto reduced = decodePicture(large, ".png", {1000, 800}, 0);
  const auto full = decodePicture(large, ".png", {}, 0);
  ASSERT_TRUE(reduced && full);
  EXPECT_EQ(reduced->image.format(), QImage::Format_RGB32);
  const QImage smooth = full->image.scaled(1000, 800, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  EXPECT_LE(largestDifference(reduced->image, smooth), 2);
}

// A 10000 x 10000 photo on a 1080p screen: the full picture (400 MB) is never
// held while it is read.
TEST(PngReduction, AHundredMegapixelPictureIsReadWithoutItsFullSize) {
  const std::vector<QByteArray> rows(10000, QByteArray(10000 * 3, '\x40'));
  const QByteArray png = fixtures::pngFile({10000, 10000}, 8, 2, rows);
  if (!resetPeak()) GTEST_SKIP() << "the peak cannot be reset here";
  const qint64 before = statusKb("VmRSS");
  const auto picture = decodePicture(png, ".png", {1080, 1080}, 0);
  const qint64 peak = statusKb("VmHWM");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->image.size(), QSize(1080, 1080));
  EXPECT_EQ(picture->fullSize, QSize(10000, 10000));
  EXPECT_EQ(picture->image.pixel(500, 500), qRgb(0x40, 0x40, 0x40));
  EXPECT_LT(peak - before, 100 * 1024) << "peak grew by " << (peak - before) / 1024 << " MB";
}
