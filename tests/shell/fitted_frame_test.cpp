/*
 * Checks how a picture is fitted into an area without distortion, how the frame around it is
 * painted, and how a packed colour value converts to QColor and back. The composed frame is probed
 * at pixels next to the edges that the fit rectangle predicts.
 */
#include "color_ref.h"
#include "fitted_frame.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
  QSize picture;
  QSize area;
  QRect expected;
};

// The tighter side sets the scale: 6000x4000 in 1920x1080 becomes 1080 high and 1080 * 1.5 = 1620
// wide, with (1920 - 1620) / 2 = 150 on the left. An empty picture or area gives a null rectangle.
TEST(FittedFrameTest, FitKeepsTheAspectRatioAndCentres) {
  const FitCase cases[] = {
      {{200, 100}, {640, 480}, {0, 80, 640, 320}},     // wide: bars above and below
      {{100, 200}, {640, 480}, {200, 0, 240, 480}},    // tall: bars left and right
      {{64, 48}, {640, 480}, {0, 0, 640, 480}},        // same shape, enlarged
      {{6000, 4000}, {1920, 1080}, {150, 0, 1620, 1080}},
      {{1, 1000}, {640, 480}, {319, 0, 1, 480}},        // never thinner than a pixel
      {{3, 2}, {5, 5}, {0, 1, 5, 3}},                   // 3.33 rounds to 3, odd leftover below
      {{0, 10}, {640, 480}, {}},
      {{10, 10}, {0, 480}, {}},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(slideshow::fitKeepingAspect(c.picture, c.area), c.expected)
        << c.picture.width() << "x" << c.picture.height() << " in " << c.area.width() << "x" << c.area.height();
  }
}

TEST(FittedFrameTest, ComposedFrameShowsThePictureOnTheBackground) {
  QImage picture(200, 100, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // The picture becomes 640x320 at y = 80 and so covers rows 80 to 399.
  const QImage frame = slideshow::composeFittedFrame(picture, QSize(640, 480), Qt::blue);
  ASSERT_EQ(frame.size(), QSize(640, 480));
  EXPECT_EQ(QColor(frame.pixel(320, 40)), QColor(Qt::blue));
  EXPECT_EQ(QColor(frame.pixel(320, 79)), QColor(Qt::blue));
  EXPECT_EQ(QColor(frame.pixel(320, 81)), QColor(Qt::red));
  EXPECT_EQ(QColor(frame.pixel(0, 240)), QColor(Qt::red));
  EXPECT_EQ(QColor(frame.pixel(639, 398)), QColor(Qt::red));
  EXPECT_EQ(QColor(frame.pixel(320, 401)), QColor(Qt::blue));

  // Without a picture the frame is plain background.
  const QImage empty = slideshow::composeFittedFrame(QImage(), QSize(40, 30), Qt::green);
  EXPECT_EQ(QColor(empty.pixel(20, 15)), QColor(Qt::green));
}

TEST(ColorRefTest, RedIsTheLowestByte) {
  struct Case {
    int32_t value;
    QColor color;
  };
  const Case cases[] = {
      {0x000000FF, QColor(255, 0, 0)},   {0x0000FF00, QColor(0, 255, 0)}, {0x00FF0000, QColor(0, 0, 255)},
      {0x00123456, QColor(0x56, 0x34, 0x12)}, {static_cast<int32_t>(0xFF102030), QColor(0x30, 0x20, 0x10)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(slideshow::colorFromColorRef(c.value), c.color) << std::hex << c.value;
    // The top byte is ignored on the way in and zero on the way out, so 0xFF102030 comes back as
    // 0x102030.
    EXPECT_EQ(slideshow::colorRefFromColor(c.color), c.value & 0xFFFFFF);
  }
}

}  // namespace
