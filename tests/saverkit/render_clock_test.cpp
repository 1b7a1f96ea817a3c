// `saverkit render --now` draws the clock and the calendar for a fixed local
// date-time, so a frame with them is reproducible.
#include "png_bytes.h"
#include "saverkit_run.h"

#include "../package/package_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Unlike the red of the hand, the green of the picture and the black of the desktop, so one pixel
// tells which of them was drawn.
constexpr QRgb kGrey = 0xFF404040u;

// Copies the four bytes in the machine's own order, so the resource comes out little-endian on a
// little-endian host.
QByteArray integer(int32_t value) {
  QByteArray bytes(4, 0);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// A hand pointing to 12 from the centre of a transparent 60 × 60 picture.
QByteArray secondHand() {
  // As large as the face, so the hand's pivot (30, 30) falls on the face's centre. The format
  // needs an alpha channel, or the empty part would hide the face.
  QImage image(60, 60, QImage::Format_ARGB32);
  image.fill(0);
  for (int y = 5; y <= 30; ++y) {
    for (int x = 29; x <= 31; ++x) image.setPixel(x, y, 0xFFFF0000u);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class RenderClockTest : public ::testing::Test {
 protected:
  // The 20 × 20 picture is centred at (150, 110) in a 320 × 240 frame, well clear of the clock in
  // the corner.
  RenderClockTest() {
    builder_.header.BackFromDesktop = true;
    package::PackageBuilder::Item item;
    item.record.Ext = ".PNG";
    item.record.SizeMode = 2;
    item.data.bytes = png(QSize(20, 20), 0xFF00FF00u);
    builder_.items.push_back(item);
    builder_.resources.push_back({"o:clock:face", png(QSize(60, 60), kGrey)});
    builder_.resources.push_back({"o:clock:hand sec", secondHand()});
    // Position and spacing are stored as integers, not text. The expected corner follows from
    // them: 320 − 60 − 10 = 250 across and 240 − 60 − 10 = 170 down.
    builder_.resources.push_back({"o:clock:position", integer(5)});
    builder_.resources.push_back({"o:clock:spacing", integer(10)});
  }

  SaverkitResult render(const QStringList& extra) {
    const QString saver = fixture_.write(QStringLiteral("show.scr"), builder_);
    return runCommand(QStringList{"render", saver, "--item", "0", "--size", "320x240", "--seed", "1", "-o", output()} +
                      extra);
  }
  QString output() { return fixture_.path(QStringLiteral("frame.png")); }

  PackageFixture fixture_;
  package::PackageBuilder builder_;
};

}  // namespace

TEST_F(RenderClockTest, TheClockShowsTheGivenTimeWhereItsPositionSays) {
  const SaverkitResult result = render({"--now", "2026-03-14T10:00:15", "--locale", "de_DE"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  const QImage frame = QImage(output()).convertToFormat(QImage::Format_RGB32);
  // Position 5, spacing 10: the face's top-left corner at (250, 170), its centre at (280, 200).
  EXPECT_EQ(frame.pixel(251, 171), kGrey);
  EXPECT_NE(frame.pixel(249, 169), kGrey);
  // 15 seconds: the second hand points to 3 o'clock.
  EXPECT_EQ(qRed(frame.pixel(295, 200)), 255);
  // A hand left pointing to 12 would cover this pixel, which is (30, 15) in its picture. Grey here
  // shows that the hand was turned, not drawn twice.
  EXPECT_EQ(frame.pixel(280, 185), kGrey);
}

// The first moment has the right form but names a day that February lacks. Either failure status
// is accepted here.
TEST_F(RenderClockTest, AMalformedMomentOrLocaleIsRefused) {
  for (const QStringList& extra : {QStringList{"--now", "2026-02-30T10:00:00"}, QStringList{"--now", "noon"},
                                   QStringList{"--locale", "xx_NOWHERE"}}) {
    EXPECT_NE(render(extra).status, 0) << extra.join(' ').toStdString();
  }
}
