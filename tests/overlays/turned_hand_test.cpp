#include "turned_hand.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTransform>

#include <numbers>

using overlays::RowSpan;
using overlays::TurnedHand;

namespace {

constexpr double kPi = std::numbers::pi;

// A face with a clear corner and a soft rim, and a tapered hand pointing to
// 12 from the centre of a picture of the face's size, with soft edges.
QImage face(int side) {
  QImage image(side, side, QImage::Format_ARGB32);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int alpha = x < side / 4 && y < side / 4 ? 0 : x > side - 6 ? 0x60 : 0xE0;
      image.setPixel(x, y, qRgba(30 + x % 50, 200, 90 + y % 100, alpha));
    }
  }
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage hand(int side, QRgb colour) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(0);
  for (int y = 6; y <= side / 2; ++y) {
    const int halfWidth = 1 + (y - 6) * 3 / side;
    for (int x = side / 2 - halfWidth - 1; x <= side / 2 + halfWidth + 1; ++x) {
      const bool edge = x < side / 2 - halfWidth || x > side / 2 + halfWidth;
      image.setPixel(x, y, edge ? (colour & 0x00FFFFFFu) | 0x70000000u : colour);
    }
  }
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The hand over the face the way the painter does it: turned bilinearly
// about (width div 2, height div 2) into a clear scratch picture, blended
// over the face's straight colours, the face's alpha kept.
QImage paintedComposite(const QImage& facePicture, const QImage& handPicture, double angle) {
  QImage composite = facePicture.convertToFormat(QImage::Format_ARGB32);
  QImage scratch(composite.size(), QImage::Format_ARGB32_Premultiplied);
  scratch.fill(0);
  const double cx = handPicture.width() / 2;
  const double cy = handPicture.height() / 2;
  QPainter painter(&scratch);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.setTransform(QTransform().translate(cx, cy).rotateRadians(angle).translate(-cx, -cy));
  painter.drawImage(0, 0, handPicture);
  painter.end();
  for (int y = 0; y < composite.height(); ++y) {
    for (int x = 0; x < composite.width(); ++x) {
      const QRgb s = scratch.pixel(x, y);
      const QRgb d = composite.pixel(x, y);
      const int keep = 255 - qAlpha(s);
      composite.setPixel(x, y, qRgba(std::min(255, qRed(s) + (qRed(d) * keep + 127) / 255),
                                     std::min(255, qGreen(s) + (qGreen(d) * keep + 127) / 255),
                                     std::min(255, qBlue(s) + (qBlue(d) * keep + 127) / 255), qAlpha(d)));
    }
  }
  return composite.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage turnedComposite(const QImage& facePicture, const TurnedHand& turned, double angle, bool wholeRows = false) {
  QImage composite = facePicture.copy();
  const TurnedHand::Turn turn = TurnedHand::turn(angle);
  std::vector<RowSpan> spans;
  turned.footprint(turn, composite.width(), composite.height(), spans);
  for (int y = 0; y < composite.height(); ++y) {
    const RowSpan span = wholeRows ? RowSpan{0, composite.width()} : spans[size_t(y)];
    turned.blendRow(turn, y, span, reinterpret_cast<uint32_t*>(composite.scanLine(y)));
  }
  return composite;
}

int largestChannelDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      for (int shift = 0; shift < 32; shift += 8) largest = std::max(largest, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
    }
  }
  return largest;
}

const double kAngles[] = {0, kPi / 2, kPi, 0.1 * kPi / 30, 17 * kPi / 30, 44.5 * kPi / 30, 2 * kPi - 1e-9, 1.0};

}  // namespace

// The painter samples at sixteenths of a pixel, the hand at 256ths: the
// same picture, within what that rounding moves at a hard edge.
TEST(TurnedHand, MatchesThePaintersTurnAndBlend) {
  for (const int side : {40, 61, 120}) {
    const QImage facePicture = face(side);
    const QImage handPicture = hand(side, 0xFFC01020u);
    const TurnedHand turned(handPicture);
    for (const double angle : kAngles) {
      const QImage ours = turnedComposite(facePicture, turned, angle);
      const int difference = largestChannelDifference(ours, paintedComposite(facePicture, handPicture, angle));
      EXPECT_LE(difference, 8) << side << " " << angle;
    }
  }
}

TEST(TurnedHand, TheHandPointsWhereTheAngleSaysAndKeepsTheFacesAlpha) {
  const QImage facePicture = face(81);
  const TurnedHand turned(hand(81, 0xFFFF0000u));
  struct Case {
    double angle;
    QPoint onHand, offHand;
  } cases[] = {{0, {40, 15}, {65, 40}}, {kPi / 2, {65, 40}, {40, 15}}, {kPi, {39, 65}, {40, 15}},
               {3 * kPi / 2, {15, 39}, {65, 40}}};
  for (const Case& c : cases) {
    const QImage composite = turnedComposite(facePicture, turned, c.angle);
    EXPECT_EQ(qRed(composite.pixel(c.onHand)), 0xE0) << c.angle;  // full red, at the face's alpha
    EXPECT_EQ(composite.pixel(c.offHand), facePicture.pixel(c.offHand)) << c.angle;
    for (int y = 0; y < composite.height(); ++y) {
      for (int x = 0; x < composite.width(); ++x) {
        ASSERT_EQ(qAlpha(composite.pixel(x, y)), qAlpha(facePicture.pixel(x, y))) << x << "," << y;
      }
    }
  }
}

// Outside the footprint every sample is clear: blending whole rows gives
// the same pixels; and the vectorised and plain loops agree bit for bit.
TEST(TurnedHand, FootprintHoldsEverySampleAndPathsAgree) {
  for (const int side : {40, 61, 300}) {
    const QImage facePicture = face(side);
    TurnedHand turned(hand(side, 0xFF2050F0u));
    TurnedHand plain(hand(side, 0xFF2050F0u));
    plain.setPath(TurnedHand::Path::Reference);
    for (const double angle : kAngles) {
      const QImage spans = turnedComposite(facePicture, turned, angle);
      EXPECT_EQ(spans, turnedComposite(facePicture, turned, angle, true)) << side << " " << angle;
      EXPECT_EQ(spans, turnedComposite(facePicture, plain, angle)) << side << " " << angle;
    }
  }
}

TEST(TurnedHand, AClearOrMissingHandDrawsNothing) {
  const QImage facePicture = face(40);
  QImage clear(40, 40, QImage::Format_ARGB32_Premultiplied);
  clear.fill(0);
  for (const TurnedHand& turned : {TurnedHand(), TurnedHand(clear)}) {
    EXPECT_TRUE(turned.isEmpty());
    EXPECT_EQ(turnedComposite(facePicture, turned, 1.0, true), facePicture);
  }
}
