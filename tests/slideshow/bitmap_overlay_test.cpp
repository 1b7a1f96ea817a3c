/*
 * Exercises an overlay, a bitmap with a position on the screen: how it is sized, how it adopts a
 * picture, and how it reaches a frame. Software drawing is compared pixel by pixel with a blend
 * worked out here in over(), for placements inside, across and beyond the frame's edges. The
 * texture path runs against a canvas that records its quads, so a test can tell whether the
 * overlay was queued there or painted into the frame.
 */
#include "bitmap_overlay.h"

#include "recording_canvas.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace slideshow;

namespace {

constexpr QRgb kFrameColour = 0xFF204080u;
// Red at alpha 128, premultiplied.
constexpr QRgb kHalfRed = 0x80800000u;

// Source-over for a top colour whose channels already carry their alpha, so only the colour below
// is scaled, with 127 added to round to nearest. Half red over the frame colour gives red 128 +
// (32 * 127 + 127) / 255 = 144, green 32 and blue 64.
QRgb over(QRgb premultiplied, QRgb below) {
  const int inverse = 255 - qAlpha(premultiplied);
  const auto mix = [&](int top, int bottom) { return top + (bottom * inverse + 127) / 255; };
  return qRgb(mix(qRed(premultiplied), qRed(below)), mix(qGreen(premultiplied), qGreen(below)),
              mix(qBlue(premultiplied), qBlue(below)));
}

TEST(TBitmapOverlayTest, SetBoundsSizesClearsAndMoves) {
  TBitmapOverlay overlay;
  EXPECT_TRUE(overlay.isEmpty());
  EXPECT_EQ(overlay.GetBounds(), QRect(0, 0, 0, 0));
  overlay.SetBounds(QRect(-3, 7, 20, 10));
  EXPECT_EQ(overlay.Width(), 20);
  EXPECT_EQ(overlay.Height(), 10);
  EXPECT_EQ(overlay.GetBounds(), QRect(-3, 7, 20, 10));
  EXPECT_EQ(overlay.Bitmap.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(overlay.Bitmap.pixel(19, 9), 0u);
  // A width of zero is enough to make the overlay empty, even with a height of 5.
  overlay.SetBounds(QRect(1, 1, 0, 5));
  EXPECT_TRUE(overlay.isEmpty());
}

TEST(TBitmapOverlayTest, AssignKeepsOpaqueAndPremultipliedPicturesAndConvertsTheRest) {
  TBitmapOverlay overlay;
  QImage straight(2, 1, QImage::Format_ARGB32);
  straight.setPixel(0, 0, qRgba(255, 0, 0, 128));
  straight.setPixel(1, 0, 0xFF00FF00u);
  overlay.assign(straight, 4, 5);
  EXPECT_EQ(overlay.Bitmap.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(overlay.GetBounds(), QRect(4, 5, 2, 1));
  EXPECT_EQ(overlay.Bitmap.pixel(0, 0), qRgba(128, 0, 0, 128));  // premultiplied
  QImage opaque(2, 2, QImage::Format_RGB32);
  overlay.assign(opaque, 0, 0);
  EXPECT_EQ(overlay.Bitmap.format(), QImage::Format_RGB32);
}

struct DrawCase {
  const char* name;
  QPoint at;
};

std::ostream& operator<<(std::ostream& out, const DrawCase& c) { return out << c.name; }

class TBitmapOverlayDrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(TBitmapOverlayDrawTest, BlendsItsRectangleAndNothingElse) {
  const DrawCase& c = GetParam();
  QImage frame(40, 30, QImage::Format_RGB32);
  frame.fill(kFrameColour);
  TBitmapOverlay overlay;
  overlay.SetBounds(QRect(c.at, QSize(12, 8)));
  overlay.Bitmap.fill(kHalfRed);
  // The white pixel marks the bitmap's origin, so a shifted or mirrored copy fails. When the
  // origin is clipped away at (-4, -3), no white may appear in the frame.
  overlay.Bitmap.setPixel(0, 0, 0xFFFFFFFFu);  // one opaque corner
  overlay.DrawTo(frame);

  const QRect bounds = overlay.GetBounds();
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      QRgb expected = kFrameColour;
      if (bounds.contains(x, y)) expected = QPoint(x, y) == bounds.topLeft() ? 0xFFFFFFFFu : over(kHalfRed, kFrameColour);
      const QRgb got = frame.pixel(x, y);
      // One step of tolerance per channel allows for a blend that rounds differently from over().
      ASSERT_NEAR(qRed(got), qRed(expected), 1) << x << "," << y;
      ASSERT_NEAR(qGreen(got), qGreen(expected), 1) << x << "," << y;
      ASSERT_NEAR(qBlue(got), qBlue(expected), 1) << x << "," << y;
    }
  }
}

// Of the 12 × 8 overlay on the 40 × 30 frame, 8 × 5 pixels remain at (-4, -3), 6 × 5 at (34, 25)
// and none at (-20, 40).
INSTANTIATE_TEST_SUITE_P(Places, TBitmapOverlayDrawTest,
                         ::testing::Values(DrawCase{"inside", {5, 6}}, DrawCase{"over the top-left corner", {-4, -3}},
                                           DrawCase{"over the bottom-right corner", {34, 25}},
                                           DrawCase{"entirely outside", {-20, 40}}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(TBitmapOverlayTest, DrawTextureUsesTheNamedTextureElseDrawsInSoftware) {
  TBitmapOverlay overlay;
  overlay.SetBounds(QRect(3, 4, 10, 5));
  overlay.Bitmap.fill(0xFFFF0000u);
  QImage frame(20, 20, QImage::Format_RGB32);
  frame.fill(kFrameColour);

  RecordingCanvas canvas;
  // Registered first so that the wanted texture gets index 1; picking the first texture regardless
  // of name would show up as 0.
  canvas.addOrReplaceTexture(QStringLiteral("other"), QImage());
  canvas.addOrReplaceTexture(QStringLiteral("logooverlay"), overlay.Bitmap);
  overlay.DrawTexture(&canvas, QStringLiteral("logooverlay"), frame);
  ASSERT_EQ(canvas.quads.size(), 1u);
  EXPECT_EQ(canvas.quads[0].texture, 1);
  EXPECT_EQ(canvas.quads[0].corners[0], QPointF(3, 4));
  // The far corner is position plus size, 3 + 10 and 4 + 5, one past the last pixel that
  // QRect::bottomRight() would name.
  EXPECT_EQ(canvas.quads[0].corners[2], QPointF(13, 9));
  EXPECT_EQ(canvas.quads[0].source, QRectF(0, 0, 10, 5)) << "the whole texture";
  EXPECT_EQ(frame.pixel(3, 4), kFrameColour);

  overlay.DrawTexture(&canvas, QStringLiteral("labeloverlay"), frame);  // no such texture
  overlay.DrawTexture(nullptr, QStringLiteral("logooverlay"), frame);
  EXPECT_EQ(canvas.quads.size(), 1u);
  EXPECT_EQ(frame.pixel(3, 4), 0xFFFF0000u);
}

}  // namespace
