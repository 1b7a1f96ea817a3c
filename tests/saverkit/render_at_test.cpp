// saverkit render --at: the frame on screen a given time after the slide
// started, with the slow motion and the GIF frames played on a manual clock.
#include "png_bytes.h"
#include "saverkit_run.h"

#include "../package/package_fixture.h"
#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

namespace {

using package::PackageBuilder;

constexpr QRgb kRed = 0xFFFF0000;

PackageBuilder::Item item(const QByteArray& bytes, const char* ext) {
  PackageBuilder::Item entry;
  entry.record.Ext = ext;
  entry.record.SizeMode = 2;  // centred at its natural size
  entry.data.bytes = bytes;
  return entry;
}

// The bounding box of the pixels of one colour.
QRect boxOf(const QImage& image, QRgb colour) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == colour) box |= QRect(x, y, 1, 1);
  return box;
}

class RenderAtTest : public ::testing::Test {
 protected:
  RenderAtTest() {
    builder_.header.BackColor = 0x00FF0000;  // blue (0x00BBGGRR)
    builder_.header.DefaultSeconds = 5;
  }

  QImage render(const QString& saver, int item, const QStringList& at) {
    const QString output = fixture_.path(QStringLiteral("frame%1.png").arg(++rendered_));
    QStringList arguments{"render", saver, "--item", QString::number(item), "--size", "160x120", "--seed", "3"};
    arguments << at << "-o" << output;
    const SaverkitResult result = runCommand(arguments);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    return QImage(output).convertToFormat(QImage::Format_RGB32);
  }

  PackageFixture fixture_;
  PackageBuilder builder_;
  int rendered_ = 0;
};

TEST_F(RenderAtTest, TheSlowMotionZoomsUntilTheSlideEndsAndHolds) {
  builder_.header.SlideZoomPan = true;
  builder_.items.push_back(item(png(QSize(80, 60), kRed), ".PNG"));
  const QString saver = fixture_.write("zoom.scr", builder_);
  const QImage composed = render(saver, 0, {});
  const QImage start = render(saver, 0, {"--at", "0"});
  EXPECT_EQ(start, composed);  // the first tick draws the picture where it was composed
  const QRect S = boxOf(composed, kRed);
  ASSERT_EQ(S, QRect(40, 30, 80, 60));
  // The picture grows over its place (E holds S) as the slide goes on.
  QRect previous = S;
  for (const char* at : {"1000", "2500", "4000", "5000"}) {
    const QRect box = boxOf(render(saver, 0, {"--at", at}), kRed);
    EXPECT_TRUE(box.contains(previous)) << at;
    previous = box;
  }
  EXPECT_GT(previous.width(), S.width());
  const QImage end = render(saver, 0, {"--at", "5000"});
  EXPECT_NE(render(saver, 0, {"--at", "4000"}), end);
  EXPECT_EQ(render(saver, 0, {"--at", "60000"}), end);  // it stops at the end of the slide
}

TEST_F(RenderAtTest, WithoutSlowMotionTheFrameStaysAsComposed) {
  builder_.items.push_back(item(png(QSize(80, 60), kRed), ".PNG"));
  const QString saver = fixture_.write("still.scr", builder_);
  EXPECT_EQ(render(saver, 0, {"--at", "3000"}), render(saver, 0, {}));
}

TEST_F(RenderAtTest, TheGifShowsTheFrameOfThatMomentAndEndsOnItsLast) {
  // Three frames of 100 ms without repetition: red, green, white.
  const std::vector<QRgb> palette{0xFFFF0000, 0xFF00FF00, 0xFFFFFFFF};
  std::vector<std::vector<int>> frames;
  for (int colour = 0; colour < 3; ++colour) frames.push_back(std::vector<int>(20 * 10, colour));
  builder_.items.push_back(item(fixtures::gifFile(QSize(20, 10), palette, frames), ".GIF"));
  const QString saver = fixture_.write("gif.scr", builder_);
  struct Moment {
    const char* at;
    QRgb colour;
  };
  for (const Moment m : {Moment{"0", palette[0]}, Moment{"99", palette[0]}, Moment{"150", palette[1]},
                         Moment{"250", palette[2]}, Moment{"5000", palette[2]}}) {
    EXPECT_EQ(render(saver, 0, {"--at", m.at}).pixel(80, 60), m.colour) << m.at;
  }
}

TEST_F(RenderAtTest, AMomentOutsideTheSlidesRangeIsAUsageError) {
  builder_.items.push_back(item(png(QSize(8, 8), kRed), ".PNG"));
  const QString saver = fixture_.write("bad.scr", builder_);
  for (const char* at : {"-1", "soon", "2147483001"}) {
    const SaverkitResult result = runCommand({"render", saver, "--item", "0", "--size", "16x16", "--seed", "1",
                                              "--at", at, "-o", fixture_.path("x.png")});
    EXPECT_EQ(result.status, 2) << at;
    EXPECT_FALSE(QFile::exists(fixture_.path("x.png")));
  }
}

}  // namespace
