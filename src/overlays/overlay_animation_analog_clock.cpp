#include "overlay_animation_analog_clock.h"

#include "overlay_placement.h"

#include <algorithm>
#include <numbers>

namespace overlays {

namespace {

constexpr double kPi = std::numbers::pi;

RowSpan hull(RowSpan a, RowSpan b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return {std::min(a.begin, b.begin), std::max(a.end, b.end)};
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
  if (Position == 7) {
    RandomPosition = true;
    Relayout = true;
  } else if (Provider) {
    Provider->SetValue(QStringLiteral("ClockPos"), QString::number(Position));
  }
  Spacing = ReadInteger("o:clock:spacing");
  bareComposite_ = Face.Bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (bareComposite_.isNull()) return;
  Composite = bareComposite_.copy();
  hourComposite_ = bareComposite_.copy();
  compositeRuns_ = slideshow::AlphaRuns(Composite);
  hourHand_ = TurnedHand(HandHour.Bitmap);
  minuteHand_ = TurnedHand(HandMin.Bitmap);
  secondHand_ = TurnedHand(HandSec.Bitmap);
  touched_.assign(static_cast<size_t>(Composite.height()), RowSpan{});
  hourTouched_ = touched_;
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

// The composite is the face with the hour, the minute and the second hand
// blended over it in that order. The face with the hour hand alone is kept
// apart and redrawn only when the hour hand moves; the composite starts from
// it. Only the rows' spans the hands reach are computed; what a previous
// rebuild wrote elsewhere is put back from the layer below.
void TOverlayAnimationAnalogClock::rebuild(const QTime& time) {
  const HandAngles angles = handAngles(time);
  const int width = Composite.width();
  const int height = Composite.height();
  const bool hourMoved = !hourDrawn_ || angles.hour != hourAngle_;
  const TurnedHand::Turn hourTurn = TurnedHand::turn(angles.hour);
  const TurnedHand::Turn minuteTurn = TurnedHand::turn(angles.minute);
  const TurnedHand::Turn secondTurn = TurnedHand::turn(angles.second);
  if (hourMoved) hourHand_.footprint(hourTurn, width, height, hourSpans_);
  minuteHand_.footprint(minuteTurn, width, height, minuteSpans_);
  secondHand_.footprint(secondTurn, width, height, secondSpans_);
  uchar* const compositeBits = Composite.bits();
  uchar* const hourBits = hourComposite_.bits();
  const qsizetype stride = Composite.bytesPerLine();
  const qsizetype hourStride = hourComposite_.bytesPerLine();
  for (int y = 0; y < height; ++y) {
    const auto row = static_cast<size_t>(y);
    auto* const hourRow = reinterpret_cast<uint32_t*>(hourBits + hourStride * y);
    RowSpan stale = touched_[row];
    if (hourMoved) {
      const RowSpan before = hourTouched_[row];
      if (!before.isEmpty()) {
        const auto* bare = reinterpret_cast<const uint32_t*>(bareComposite_.constScanLine(y));
        std::copy(bare + before.begin, bare + before.end, hourRow + before.begin);
      }
      hourTouched_[row] = hourSpans_[row];
      hourHand_.blendRow(hourTurn, y, hourSpans_[row], hourRow);
      stale = hull(stale, hull(before, hourSpans_[row]));
    }
    auto* const target = reinterpret_cast<uint32_t*>(compositeBits + stride * y);
    if (!stale.isEmpty()) std::copy(hourRow + stale.begin, hourRow + stale.end, target + stale.begin);
    touched_[row] = hull(minuteSpans_[row], secondSpans_[row]);
    minuteHand_.blendRow(minuteTurn, y, minuteSpans_[row], target);
    secondHand_.blendRow(secondTurn, y, secondSpans_[row], target);
  }
  hourDrawn_ = true;
  hourAngle_ = angles.hour;
  ++builds_;
}

void TOverlayAnimationAnalogClock::Draw(QImage& target, bool live, int screenKind, int elapsedMs) {
  TOverlayAnimation::Draw(target, live, screenKind, elapsedMs);
  if (!initialized_) return;
  const QDateTime now = now_ ? now_() : QDateTime::currentDateTime();
  if (!Placed || Relayout) {
    layout(target.size());
    Relayout = false;
  }
  // The face is part of the composite: blending it once more on live
  // frames would make a translucent face darker during transitions.
  const QTime time = now.time();
  if (!drawn_ || !LastBuild.isValid() || time.second() != LastBuild.time().second() ||
      time.minute() != LastBuild.time().minute()) {
    rebuild(time);
    LastBuild = now;
    drawn_ = true;
  }
  compositeRuns_.blend(Composite, target, QPoint(Face.X, Face.Y));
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
