#include "library_encoders.h"
#include "picture_decoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace slideshow;

namespace {

constexpr QSize kPhone(4032, 3024);
// The decoded full-size picture, 32 bits a pixel.
constexpr qint64 kFullBytes = qint64(4032) * 3024 * 4;

// Gradients with grain, so that the encoders spend bits as on a photo.
QImage photoLike(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  uint32_t seed = 7;
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = int((seed >> 24) & 31) - 16;
      const double fx = double(x) / size.width(), fy = double(y) / size.height();
      line[x] = qRgb(qBound(0, int(128 + 100 * std::sin(fx * 7 + fy * 3)) + grain, 255),
                     qBound(0, int(128 + 90 * std::cos(fx * 4 - fy * 5)) + grain, 255),
                     qBound(0, int(128 + 80 * std::sin(fx * fy * 11 + 1)) + grain, 255));
    }
  }
  return image;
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

bool peakCanBeReset() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// In a child of this process: the peak started over, the slide's decode of
// the photo to the rectangle it fills on a 1920 x 1080 screen (1440 x 1080),
// and what the peak grew by written to `figure` in bytes; exits 0 when the
// decode gave that rectangle.
void decodeAndRecordPeak(const QByteArray& bytes, const QString& figure) {
  const qint64 before = statusKb("VmRSS:");
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) std::_Exit(3);
  clear.close();
  const auto picture = decodePicture(bytes, ".bin", {1440, 1080}, 0);
  const qint64 peak = statusKb("VmHWM:");
  QFile out(figure);
  if (!out.open(QIODevice::WriteOnly)) std::_Exit(4);
  out.write(QByteArray::number((peak - before) * 1024));
  out.close();
  std::_Exit(picture && picture->image.size() == QSize(1440, 1080) ? 0 : 2);
}

}  // namespace

// A phone photo shown on a 1080p screen never holds more than twice its
// decoded full size while it is decoded.
TEST(LibraryDecodePeak, APhonePhotoDecodesWithinTwiceItsFullSize) {
  if (!peakCanBeReset()) GTEST_SKIP() << "the peak cannot be reset here";
  const QImage photo = photoLike(kPhone);
  const struct {
    const char* what;
    const char* tool;
    QStringList args;
    const char* suffix;
  } cases[] = {
      {"HEIC", "heif-enc", {"-q", "80"}, "heic"},
      {"AVIF", "avifenc", {"-s", "10", "-j", "4", "--min", "10", "--max", "30"}, "avif"},
      {"JPEG XL", "cjxl", {"-d", "1", "-e", "3"}, "jxl"},
  };
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray bytes = fixtures::encodeWithTool(c.tool, photo, c.args, c.suffix);
    ASSERT_FALSE(bytes.isEmpty()) << c.tool << " made nothing";
    QTemporaryDir dir;
    const QString figure = dir.filePath(QStringLiteral("peak"));
    EXPECT_EXIT(decodeAndRecordPeak(bytes, figure), ::testing::ExitedWithCode(0), "");
    QFile file(figure);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 grew = file.readAll().toLongLong();
    std::printf("%s %d x %d: the decode's peak grew by %.1f MB, %.2f x the full picture (%.1f MB)\n", c.what,
                kPhone.width(), kPhone.height(), grew / 1e6, double(grew) / kFullBytes, kFullBytes / 1e6);
    EXPECT_LE(grew, 2 * kFullBytes);
  }
}
