#include "debug_log.h"
#include "picture_budget.h"
#include "picture_decoder.h"
#include "picture_fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slideshow;
using fixtures::encode;

namespace {

QImage flat(QSize size, QImage::Format format) {
  QImage image(size, format);
  image.fill(QColor(200, 100, 50, 128));
  return image;
}

// A GIF whose canvas claims `canvas` but whose frames are 2 × 2 pixels: a
// small file that asks for a huge animation.
QByteArray gifOnCanvas(QSize canvas, int frames) {
  QByteArray gif = fixtures::gifFile({2, 2}, {qRgb(0, 0, 0), qRgb(255, 255, 255)},
                                     std::vector<std::vector<int>>(size_t(frames), {0, 1, 1, 0}));
  gif[6] = char(canvas.width() & 0xFF);
  gif[7] = char(canvas.width() >> 8);
  gif[8] = char(canvas.height() & 0xFF);
  gif[9] = char(canvas.height() >> 8);
  return gif;
}

// The trace lines written while `run` runs.
template <class Run>
QStringList traceOf(Run run) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("trace.txt"));
  qputenv(platform::kDebugLogVariable, QFile::encodeName(path));
  run();
  qunsetenv(platform::kDebugLogVariable);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

TEST(PictureBudget, CountsTheReadersOutputAndTheConversion) {
  const QSize s(100, 10);  // 1000 pixels
  EXPECT_EQ(decodeBytes(s, QImage::Format_RGB32), 4000);
  EXPECT_EQ(decodeBytes(s, QImage::Format_ARGB32), 4000);          // alpha kept or dropped in place
  EXPECT_EQ(decodeBytes(s, QImage::Format_RGBA64), 8000 + 4000);   // 16-bit samples, then a 32-bit copy
  EXPECT_EQ(decodeBytes(s, QImage::Format_Indexed8), 1000 + 4000);
  EXPECT_EQ(decodeBytes(s, QImage::Format_Invalid), 4000);         // a reader that does not say
  // Playback holds the reader's canvas and the frame it hands over, and four
  // frames at their drawn size (on screen, ready ahead, being made and the
  // copy it is made from), however many frames there are.
  EXPECT_EQ(animationBytes(s), 4000 * 6);
  EXPECT_EQ(animationBytes(s, {200, 20}), 4000 * 2 + 16000 * 4);
}

// Each picture fits a budget of what it costs and is refused by one a byte
// smaller; the pixel count alone would let every one of them through.
TEST(PictureBudget, DecodesOnlyWhatFitsTheBytes) {
  const QSize s(64, 32);
  const qint64 px = 64 * 32;
  const QByteArray jpeg = encode(fixtures::photoLike(s), "jpeg", 90);
  const struct {
    const char* what;
    QByteArray bytes;
    const char* ext;
    QSize cover;
    qint64 cost;
  } cases[] = {
      {"8-bit colour PNG", encode(flat(s, QImage::Format_RGB32), "png"), ".png", {}, 4 * px},
      {"8-bit PNG with alpha", encode(flat(s, QImage::Format_ARGB32), "png"), ".png", {}, 4 * px},
      {"16-bit PNG with alpha", encode(flat(s, QImage::Format_RGBA64), "png"), ".png", {}, (8 + 4) * px},
      {"JPEG at full size", jpeg, ".jpg", {}, 4 * px},
      {"JPEG at 1/2", jpeg, ".jpg", {32, 16}, px},
      {"JPEG turned upright", fixtures::afterSoi(jpeg, fixtures::exifSegment(6, false)), ".jpg", {}, 2 * 4 * px},
      {"BMP", encode(flat(s, QImage::Format_RGB32), "bmp"), ".bmp", {}, 4 * px},
      {"GIF of 3 frames", gifOnCanvas(s, 3), ".gif", {}, 4 * px * 6},
      {"GIF of 1 frame", gifOnCanvas(s, 1), ".gif", {}, 4 * px * 2},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(decodePicture(c.bytes, c.ext, c.cover, 0, {px, c.cost})) << c.what;
    EXPECT_FALSE(decodePicture(c.bytes, c.ext, c.cover, 0, {px, c.cost - 1})) << c.what;
  }
}

TEST(PictureBudget, SixteenBitTiffCountsItsWideSamples) {
  const QSize s(64, 32);
  const QByteArray tiff = encode(flat(s, QImage::Format_RGBA64), "tiff");
  if (tiff.isEmpty()) GTEST_SKIP() << "no TIFF writer";
  const qint64 px = 64 * 32;
  EXPECT_TRUE(decodePicture(tiff, ".tif", {}, 0, {px, 12 * px}));
  EXPECT_FALSE(decodePicture(tiff, ".tif", {}, 0, {px, 12 * px - 1}));
}

// The cases that took the runtime past a gigabyte: refused from the header,
// before anything is allocated, and named in the trace.
TEST(PictureBudget, RefusesHugeAnimationsAndWidePicturesWithATraceLine) {
  const QByteArray gif = gifOnCanvas({10000, 10000}, 20);
  const QStringList gifTrace = traceOf([&] { EXPECT_FALSE(decodePicture(gif, ".gif", {}, 0)); });
  ASSERT_EQ(gifTrace.size(), 1);
  EXPECT_TRUE(gifTrace[0].startsWith(QStringLiteral("Picture skipped: a GIF of 10000 x 10000 with 20 frames")))
      << gifTrace[0].toStdString();

  // 100 megapixels: within the pixel count, but 16-bit samples take 1.2 GB.
  const std::vector<QByteArray> rows(1, QByteArray(10000 * 8, '\x7f'));
  const QByteArray png = fixtures::pngFile({10000, 10000}, 16, 6, rows);
  const QStringList pngTrace = traceOf([&] { EXPECT_FALSE(decodePicture(png, ".png", {}, 0)); });
  ASSERT_EQ(pngTrace.size(), 1);
  EXPECT_TRUE(pngTrace[0].startsWith(QStringLiteral("Picture skipped: a PNG of 10000 x 10000 needs 1145 MB")))
      << pngTrace[0].toStdString();

  // A small animation on the same budget still decodes.
  EXPECT_TRUE(decodePicture(gifOnCanvas({640, 480}, 20), ".gif", {}, 0));
}

// What an animation costs does not grow with its frames: playback holds one
// frame at a time. A canvas too large to animate shows its first frame still
// (named in the trace), or is refused when even that does not fit.
TEST(PictureBudget, AnimationsCountTheirCanvasNotTheirFrames) {
  const struct {
    const char* what;
    QSize canvas;
    int frames;
    bool decodes;
    int frameCount;     // of the decoded picture: 1 for a still one
    const char* trace;  // the start of the one trace line, or nullptr for none
  } cases[] = {
      {"1280 x 720, 150 frames", {1280, 720}, 150, true, 150, nullptr},
      {"1280 x 1024, 300 frames", {1280, 1024}, 300, true, 300, nullptr},
      {"1920 x 1080, 60 frames", {1920, 1080}, 60, true, 60, nullptr},
      {"3840 x 2160, 3 frames", {3840, 2160}, 3, true, 3, nullptr},
      {"65535 x 680, wide", {65535, 680}, 2, true, 1,
       "Animation skipped: a GIF of 65535 x 680 with 2 frames has a canvas of more than 9216000 pixels"},
      {"3841 x 2400", {3841, 2400}, 3, true, 1, "Animation skipped: a GIF of 3841 x 2400 with 3 frames"},
      {"10000 x 10000", {10000, 10000}, 3, false, 0,
       "Picture skipped: a GIF of 10000 x 10000 with 3 frames needs 763 MB, more than the 512 MB"},
  };
  for (const auto& c : cases) {
    const QByteArray gif = gifOnCanvas(c.canvas, c.frames);
    std::optional<DecodedPicture> decoded;
    const QStringList trace = traceOf([&] { decoded = decodePicture(gif, ".gif", {}, 0); });
    EXPECT_EQ(decoded.has_value(), c.decodes) << c.what;
    if (decoded) {
      EXPECT_EQ(decoded->frameCount, c.frameCount) << c.what;
    }
    if (!c.trace) {
      EXPECT_TRUE(trace.isEmpty()) << c.what << ": " << trace.join('|').toStdString();
      continue;
    }
    ASSERT_EQ(trace.size(), 1) << c.what << ": " << trace.join('|').toStdString();
    EXPECT_TRUE(trace[0].startsWith(QLatin1String(c.trace))) << trace[0].toStdString();
  }
  EXPECT_TRUE(gifWithinBudget(gifOnCanvas({1280, 720}, 150), 150));
  EXPECT_FALSE(gifAnimatable({65535, 680}));
  EXPECT_TRUE(gifAnimatable({1280, 1024}));
  EXPECT_TRUE(gifAnimatable({1920, 1080}));
  EXPECT_TRUE(gifAnimatable({3840, 2160}));
  EXPECT_TRUE(gifAnimatable({4096, 2160}));
  EXPECT_FALSE(gifAnimatable({3841, 2400}));
}

// The reason the decoder gives its caller is the trace's, without its lead.
TEST(PictureBudget, TheRefusalReasonReachesTheCaller) {
  const std::vector<QByteArray> rows(1, QByteArray(10000 * 8, '\x7f'));
  const QByteArray png = fixtures::pngFile({10000, 10000}, 16, 6, rows);
  QString reason;
  EXPECT_FALSE(decodePicture(png, ".png", {}, 0, {}, &reason));
  EXPECT_EQ(reason, QStringLiteral("a PNG of 10000 x 10000 needs 1145 MB, more than the 512 MB a picture may take"));
  QString none;
  EXPECT_FALSE(decodePicture("not a picture", ".png", {}, 0, {}, &none));
  EXPECT_TRUE(none.isEmpty());  // undecodable, not refused
}
