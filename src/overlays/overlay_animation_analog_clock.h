#pragma once

#include "alpha_runs.h"
#include "overlay_animation.h"
#include "random.h"
#include "turned_hand.h"

#include <QTime>

namespace overlays {

// Clockwise from 12 o'clock, in radians.
struct HandAngles {
  double hour = 0;
  double minute = 0;
  double second = 0;
};
HandAngles handAngles(const QTime& time);

// An analog clock: a face and three hands from the package, turned to the
// local time and placed at one of seven positions or a random one renewed
// with every slide (never the calendar's position).
class TOverlayAnimationAnalogClock : public TOverlayAnimation {
 public:
  TOverlayAnimationAnalogClock(TOverlayDataProvider* provider, LocalNow now, platform::Random& random);

  void Draw(QImage& target, bool live, int screenKind, int elapsedMs) override;
  void Notify(bool flag) override;
  QRect drawnRect() const override;
  int64_t msUntilChange(const QDateTime& now) const override;

  int32_t Position = 0;
  int32_t Spacing = 0;
  bool RandomPosition = false;
  bool Placed = false;
  bool Relayout = false;
  slideshow::TBitmapOverlay Face;
  slideshow::TBitmapOverlay HandSec;
  slideshow::TBitmapOverlay HandMin;
  slideshow::TBitmapOverlay HandHour;
  QImage Composite;  // the face with the hands, premultiplied
  QDateTime LastBuild;
  int builds() const { return builds_; }

 private:
  void layout(QSize frame);
  void rebuild(const QTime& time);

  LocalNow now_;
  platform::Random& random_;
  QImage bareComposite_;  // the face alone, premultiplied: the composite where no hand is
  // The face with the hour hand, premultiplied: the composite where neither
  // the minute nor the second hand is. The hour hand turns once a minute, so
  // most rebuilds start from here and draw two hands, not three.
  QImage hourComposite_;
  bool hourDrawn_ = false;
  double hourAngle_ = 0;  // where the hour hand of hourComposite_ points
  slideshow::AlphaRuns compositeRuns_;  // the composite's alpha is the face's, hands or not
  TurnedHand hourHand_, minuteHand_, secondHand_;
  std::vector<RowSpan> hourSpans_, minuteSpans_, secondSpans_;
  std::vector<RowSpan> hourTouched_;  // per row of hourComposite_, what the hour hand wrote
  std::vector<RowSpan> touched_;      // per row of the composite, what the minute and second hands wrote
  bool drawn_ = false;
  int builds_ = 0;
};

}  // namespace overlays
