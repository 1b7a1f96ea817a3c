#pragma once

#include "random.h"

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include <cstdint>
#include <optional>

namespace slideshow {

// The slow zoom, pan and tilt of a still picture while its slide is shown.
// The picture starts at its rectangle S and drifts towards a slightly larger
// rectangle E, easing in during the first second and out during the last;
// with tilt it also turns towards a small angle A. Rectangles run from
// (left, top) to (right, bottom) exclusive: QRect position and size.
class SlowMotion {
 public:
  struct Settings {
    bool SlideZoomPan = false;   // zoom with a random pan
    bool SlideZoomTilt = false;  // zoom with a tilt
    bool on() const { return SlideZoomPan || SlideZoomTilt; }
  };

  SlowMotion() = default;
  explicit SlowMotion(Settings settings) : settings_(settings) {}

  // A new slide: S = `pictureRect` on a buffer `bufferHeight` pixels high.
  // E, and with tilt the target angle, are drawn from `random`.
  void start(const QRect& pictureRect, int bufferHeight, platform::Random& random, int64_t nowMs);

  // One tick that is not the last: C and the angle follow the eased time of
  // a slide of `intervalMs`.
  void advance(int64_t nowMs, int intervalMs);

  // The eased time u of the slide `tMs` after the start: t²/2 in the first
  // second, one to one in the middle, slowing to a stop in the last second,
  // at most I − 1000. Times outside 0…I count as 0 or I, so a slide that
  // stays longer (a paused presentation) holds its end position.
  static int64_t easedTimeMs(int64_t tMs, int intervalMs);
  // When u stops growing, counted from the start.
  static int64_t settleTimeMs(int intervalMs);

  // The drawing of ImageFrame (`imageFrameSize`, a one-pixel clear edge with
  // tilt) onto the buffer: rotated about its centre, scaled by C's width to
  // S's, moved to C.
  QTransform transform(QSize imageFrameSize) const;

  // Whether anything would ever change: E differs from S, or there is an angle.
  bool moves() const;
  // Whether a tick at `nowMs` could still change the picture.
  bool moving(int64_t nowMs, int intervalMs) const;

  const Settings& settings() const { return settings_; }
  const QRect& S() const { return S_; }
  const QRect& E() const { return E_; }
  const QRectF& C() const { return C_; }
  int targetAngle() const { return A_; }
  double angle() const { return angle_; }
  int64_t startMs() const { return startMs_; }
  int64_t lastTickMs() const { return lastTickMs_; }

  // The intervals of real slides are whole seconds; shorter ones (the 1 ms
  // of Next, Back and Play) mean the slide is about to end.
  static constexpr int kShortestSlideMs = 1000;

 private:
  int startAngle(int bufferHeight, platform::Random& random) const;

  Settings settings_;
  QRect S_;
  QRect E_;
  QRectF C_;
  int A_ = 0;
  double angle_ = 0;
  int64_t startMs_ = 0;
  int64_t lastTickMs_ = 0;
};

}  // namespace slideshow
