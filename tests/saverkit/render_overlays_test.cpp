// `saverkit render` draws what the show draws over the picture: the logo and
// the item's caption.
#include "png_bytes.h"
#include "saverkit_run.h"

#include "../package/package_fixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

namespace {

// Pure colours for the desktop, the caption box, the logo and the picture, so that a pixel can be
// matched exactly to what drew it.
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kBlue = 0xFF0000FFu;
constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kGreen = 0xFF00FF00u;

class RenderOverlaysTest : public ::testing::Test {
 protected:
  // Sets up one item with everything that can lie over it. The tests rely on the sizes and margins
  // here for their expected coordinates, so change both together.
  RenderOverlaysTest() {
    builder_.header.BackFromDesktop = true;  // a render's desktop is black
    builder_.header.LogoExt = ".png";
    builder_.header.LogoPosition = 0;  // top-left
    builder_.header.LogoMarginX = 3;
    builder_.header.LogoMarginY = 4;
    builder_.logo.bytes = png(QSize(20, 10), kRed);

    package::PackageBuilder::Item item;
    item.record.Ext = ".PNG";
    item.record.SizeMode = 2;  // natural size, centred
    // The line break splits the caption in two, which the height check on the text depends on.
    item.record.Caption = "Hello\r\nWorld";
    item.record.LabelPosition = 4;  // bottom-right
    item.record.LabelX = 10;
    item.record.LabelY = 10;
    item.record.FontColor = 0x00FFFFFF;
    item.record.LabelBackColor = 0x00FF0000;  // blue
    item.data.bytes = png(QSize(20, 20), kGreen);
    builder_.items.push_back(item);
  }

  // A failed render is recorded but still returns, with a null image when there is no file to
  // load; callers check the size before reading pixels. The conversion makes every pixel opaque,
  // as the colour constants are.
  QImage render(const QString& size) {
    const QString saver = fixture_.write(QStringLiteral("show.scr"), builder_);
    const QString output = fixture_.path(QStringLiteral("frame.png"));
    const SaverkitResult result =
        runCommand({"render", saver, "--item", "0", "--size", size, "--seed", "1", "-o", output});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    return QImage(output).convertToFormat(QImage::Format_RGB32);
  }

  PackageFixture fixture_;
  package::PackageBuilder builder_;
};

TEST_F(RenderOverlaysTest, CaptionBoxAndTextSitAtTheBottomRightAndTheLogoAtTheTopLeft) {
  const QImage frame = render(QStringLiteral("320x240"));
  ASSERT_EQ(frame.size(), QSize(320, 240));

  // The box ends 10 − 5 pixels inside the right and bottom edges.
  const int right = 320 - 10 + 5, bottom = 240 - 10 + 5;
  // With right = 315 and bottom = 235, the last blue pixel is (314, 234); one step further either
  // way is desktop.
  EXPECT_EQ(frame.pixel(right - 1, bottom - 1), kBlue);
  EXPECT_EQ(frame.pixel(right, bottom - 1), kBlack);
  EXPECT_EQ(frame.pixel(right - 1, bottom), kBlack);

  // The box is the one blue area; the text is inside it, in white, on two lines.
  QRect box, text;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const QRgb p = frame.pixel(x, y);
      if (p == kBlue) box |= QRect(x, y, 1, 1);
      // Both red and green must be high, which rules out the blue box, the red logo and the green
      // picture. Only the white text is left.
      if (qRed(p) > 0x80 && qGreen(p) > 0x80) text |= QRect(x, y, 1, 1);
    }
  }
  ASSERT_FALSE(box.isEmpty());
  EXPECT_EQ(box.bottomRight(), QPoint(right - 1, bottom - 1));
  ASSERT_FALSE(text.isEmpty());
  // The text keeps at least 5 pixels from each side of the box.
  EXPECT_TRUE(box.adjusted(5, 5, -5, -5).contains(text)) << "text outside its box";
  EXPECT_GT(text.height(), 30) << "both lines are drawn";

  // The logo at (3, 4), 20 × 10; the picture centred.
  EXPECT_EQ(frame.pixel(3, 4), kRed);
  // The logo's last pixel: 3 + 20 − 1 = 22 across and 4 + 10 − 1 = 13 down.
  EXPECT_EQ(frame.pixel(22, 13), kRed);
  EXPECT_EQ(frame.pixel(2, 4), kBlack);
  EXPECT_EQ(frame.pixel(23, 13), kBlack);
  EXPECT_EQ(frame.pixel(160, 120), kGreen);
}

TEST_F(RenderOverlaysTest, WithoutCaptionOrLogoNothingIsDrawnOverTheFrame) {
  builder_.items[0].record.Caption.clear();
  // Drops only the logo's bytes; the header keeps its extension and margins, which alone must not
  // draw anything.
  builder_.logo = {};
  const QImage frame = render(QStringLiteral("120x90"));
  ASSERT_EQ(frame.size(), QSize(120, 90));
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      // The picture's place: (120 − 20) / 2 = 50 and (90 − 20) / 2 = 35.
      const bool picture = QRect(50, 35, 20, 20).contains(x, y);
      // Stops at the first wrong pixel instead of reporting up to 10800 of them.
      ASSERT_EQ(frame.pixel(x, y), picture ? kGreen : kBlack) << x << "," << y;
    }
  }
}

}  // namespace
