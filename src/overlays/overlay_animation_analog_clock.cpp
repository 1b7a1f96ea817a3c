/*
 * Draws an analog clock over the slide from a face picture and up to three hand pictures. The
 * constructor loads the artwork and settings, and without a usable face the object stays
 * uninitialized and draws nothing. Draw first settles the position, then turns the hands onto a
 * copy of the face when the second has changed, and paints that cached composite. Notify only
 * marks the layout as stale, and msUntilChange compares the time with the last build to tell when
 * another draw is due.
 */
#include "overlay_animation_analog_clock.h"

#include "overlay_placement.h"

#include <QPainter>
#include <QTransform>

#include <numbers>

namespace overlays {

namespace {

constexpr double kPi = std::numbers::pi;

// Blends the turned hand over the composite's colour, keeping the
// composite's alpha: where the face is transparent the hand does not show.
// `composite` is straight ARGB32, `hand` premultiplied.
void blendKeepingAlpha(QImage& composite, const QImage& hand) {
  const int width = std::min(composite.width(), hand.width());
  const int height = std::min(composite.height(), hand.height());
  for (int y = 0; y < height; ++y) {
    auto* target = reinterpret_cast<QRgb*>(composite.scanLine(y));
    const auto* source = reinterpret_cast<const QRgb*>(hand.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const QRgb s = source[x];
      const int alpha = qAlpha(s);
      if (alpha == 0) continue;
      const QRgb d = target[x];
      // With hand alpha 128, hand red 100 and face red 200, keep is 127 and the face adds (25400 +
      // 127) / 255 = 100, so red becomes 200. The 127 rounds to nearest.
      const int keep = 255 - alpha;
      // The hand is premultiplied: its channels already carry its alpha.
      const int red = qRed(s) + (qRed(d) * keep + 127) / 255;
      const int green = qGreen(s) + (qGreen(d) * keep + 127) / 255;
      const int blue = qBlue(s) + (qBlue(d) * keep + 127) / 255;
      target[x] = qRgba(std::min(red, 255), std::min(green, 255), std::min(blue, 255), qAlpha(d));
    }
  }
}

}  // namespace

// Radians clockwise from the unturned picture, at 6 degrees a minute mark. At 15:30:00 the hour
// hand gets 77.5 marks, 465 degrees, which looks like 105, and the minute hand gets 180. Hours
// past 12 just add a full turn.
HandAngles handAngles(const QTime& time) {
  const int h = time.hour();
  const int m = time.minute();
  const int s = time.second();
  return {(5.0 * h + 5.0 * m / 60.0) * kPi / 30.0, (m + s / 60.0) * kPi / 30.0, s * kPi / 30.0};
}

TOverlayAnimationAnalogClock::TOverlayAnimationAnalogClock(TOverlayDataProvider* provider, LocalNow now,
                                                           platform::Random& random)
    : TOverlayAnimation(provider), now_(std::move(now)), random_(random) {
  if (!HasData("o:clock:face")) return;
  LoadArtwork(Face, "o:clock:face");
  // A face that cannot be decoded (or is beyond the budget) means no clock.
  if (Face.isEmpty()) return;
  LoadArtwork(HandSec, "o:clock:hand sec");
  LoadArtwork(HandMin, "o:clock:hand min");
  LoadArtwork(HandHour, "o:clock:hand h");
  Position = ReadInteger("o:clock:position");
  // Code 7 means a new random place at each layout, so ClockPos is published there. A fixed code
  // is published at once.
  if (Position == 7) {
    RandomPosition = true;
    Relayout = true;
  } else if (Provider) {
    Provider->SetValue(QStringLiteral("ClockPos"), QString::number(Position));
  }
  Spacing = ReadInteger("o:clock:spacing");
  // Given the face's size already here, because drawnRect takes its size from Composite, not from
  // Face.
  Composite = QImage(Face.Bitmap.size(), QImage::Format_ARGB32_Premultiplied);
  Composite.fill(0);
  initialized_ = true;
}

void TOverlayAnimationAnalogClock::layout(QSize frame) {
  if (RandomPosition) {
    // Without a provider, −1 matches none of the codes 0 to 6, so the first draw is kept.
    const int calendar = Provider ? Provider->intValue(QStringLiteral("CalendPos")) : -1;
    // Seven codes and at most one taken: the loop ends.
    do {
      Position = random_.below(7);
    } while (Position == calendar);
    if (Provider) Provider->SetValue(QStringLiteral("ClockPos"), QString::number(Position));
  }
  // The face's current position is passed in as well, so on a later layout this is the result of
  // the previous one.
  const QPoint at = placeByCode(Position, frame, Face.Bitmap.size(), Spacing, QPoint(Face.X, Face.Y));
  for (slideshow::TBitmapOverlay* overlay : {&Face, &HandSec, &HandMin, &HandHour}) {
    overlay->X = at.x();
    overlay->Y = at.y();
  }
  Placed = true;
}

void TOverlayAnimationAnalogClock::rebuild(const QTime& time) {
  // Straight alpha, as blendKeepingAlpha expects for its target. The result is turned back to
  // premultiplied at the end.
  QImage composite = Face.Bitmap.convertToFormat(QImage::Format_ARGB32);
  const HandAngles angles = handAngles(time);
  QImage scratch(composite.size(), QImage::Format_ARGB32_Premultiplied);
  // Painting order: the second hand comes last and lies on top.
  const std::pair<const slideshow::TBitmapOverlay*, double> hands[] = {
      {&HandHour, angles.hour}, {&HandMin, angles.minute}, {&HandSec, angles.second}};
  for (const auto& [hand, angle] : hands) {
    if (hand->isEmpty()) continue;  // a missing hand is skipped
    // scratch is shared by the hands. Without clearing it, the previous hand would be blended
    // again.
    scratch.fill(0);
    const double cx = hand->Width() / 2;
    const double cy = hand->Height() / 2;
    QPainter painter(&scratch);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);  // bilinear
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Read from right to left: the hand's centre goes to the origin, is turned there and goes
    // back. The hand's corner lies on the face's corner, so a hand picture of the face's size
    // turns around the face's centre.
    painter.setTransform(QTransform().translate(cx, cy).rotateRadians(angle).translate(-cx, -cy));
    painter.drawImage(0, 0, hand->Bitmap);
    // Painting must be finished before the pixels of scratch are read.
    painter.end();
    blendKeepingAlpha(composite, scratch);
  }
  Composite = composite.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  ++builds_;
}

void TOverlayAnimationAnalogClock::Draw(QImage& target, bool live, int screenKind, int elapsedMs) {
  TOverlayAnimation::Draw(target, live, screenKind, elapsedMs);
  if (!initialized_) return;
  const QDateTime now = now_ ? now_() : QDateTime::currentDateTime();
  // The layout waits until here because it needs the size of the target.
  if (!Placed || Relayout) {
    layout(target.size());
    Relayout = false;
  }
  // The face is part of the composite: blending it once more on live
  // frames would make a translucent face darker during transitions.
  const QTime time = now.time();
  // Frames within the same second reuse Composite, which spares turning the hands for each
  // transition frame.
  if (!drawn_ || !LastBuild.isValid() || time.second() != LastBuild.time().second() ||
      time.minute() != LastBuild.time().minute()) {
    rebuild(time);
    LastBuild = now;
    drawn_ = true;
  }
  // Tested last, so the layout and the build stay current even when nothing falls on this target.
  if (target.isNull() || !drawnRect().intersects(target.rect())) return;
  QPainter painter(&target);
  painter.drawImage(Face.X, Face.Y, Composite);
}

void TOverlayAnimationAnalogClock::Notify(bool flag) {
  TOverlayAnimation::Notify(flag);
  if (!flag) Relayout = true;
}

QRect TOverlayAnimationAnalogClock::drawnRect() const {
  return Placed ? QRect(QPoint(Face.X, Face.Y), Composite.size()) : QRect();
}

// 0 asks for a draw now, −1 means there is no clock. Otherwise the wait runs to the next full
// second: at 250 ms past it is 750, and exactly on the second it is 1000.
int64_t TOverlayAnimationAnalogClock::msUntilChange(const QDateTime& now) const {
  if (!initialized_) return -1;
  if (!Placed || Relayout || !drawn_) return 0;
  const QTime time = now.time();
  if (time.second() != LastBuild.time().second() || time.minute() != LastBuild.time().minute()) return 0;
  return 1000 - time.msec();
}

}  // namespace overlays
