#include "slow_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace slideshow {
namespace {

// Rounding to the nearest integer, halves to even, like every rounding of the show.
int64_t roundEven(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

double clampedAsin(double value) { return std::asin(std::clamp(value, -1.0, 1.0)); }

}  // namespace

void SlowMotion::start(const QRect& pictureRect, int bufferHeight, platform::Random& random, int64_t nowMs) {
  startMs_ = lastTickMs_ = nowMs;
  S_ = pictureRect;
  E_ = S_;
  if (settings_.on()) {
    const int width = S_.width();
    const int height = S_.height();
    const int g = random.below(width / 5) + width / 20;
    const int dx = settings_.SlideZoomPan ? random.below(g) : g / 2;
    const int gy = width == 0 ? 0 : static_cast<int>(roundEven(double(g) / width * height));
    const int dy = settings_.SlideZoomPan ? random.below(gy) : gy / 2;
    E_ = QRect(S_.x() - dx, S_.y() - dy, width + g, height + gy);
  }
  C_ = QRectF(S_);
  A_ = settings_.SlideZoomTilt ? startAngle(bufferHeight, random) : 0;
  angle_ = 0;
}

// A picture that leaves a band above or below turns by −5…+5 degrees. One
// that fills the height turns only as far as E's corners keep the screen's
// top and bottom covered where E reaches least beyond S.
int SlowMotion::startAngle(int bufferHeight, platform::Random& random) const {
  const int sTop = S_.y(), sBottom = S_.y() + S_.height();
  if (sTop != 0 || sBottom != bufferHeight) return random.below(11) - 5;
  const double eTop = E_.y(), eBottom = E_.y() + E_.height();
  const double m = std::hypot(double(E_.width()), double(E_.height())) / 2;
  if (m <= 0) return 0;
  const double e = (eTop + eBottom) / 2;
  const double d = (eBottom - sBottom) < (sTop - eTop) ? sBottom - e : e - sTop;
  const int angle =
      static_cast<int>(std::floor(degrees(clampedAsin(d / m)) - degrees(clampedAsin((eBottom - eTop) / 2 / m))));
  return random.below(2) == 1 ? -angle : angle;
}

int64_t SlowMotion::easedTimeMs(int64_t tMs, int intervalMs) {
  const int64_t I = intervalMs;
  const int64_t t = std::clamp<int64_t>(tMs, 0, std::max<int64_t>(I, 0));
  int64_t u;
  if (I >= 2000) {
    if (t < 1000) {
      u = roundEven(double(t) * double(t) / 2000.0);
    } else if (I - t >= 1000) {
      u = t - 500;
    } else {
      const double x = 1.0 - double(t - (I - 1000)) / 1000.0;
      u = roundEven((1.0 - x * x) * 1000.0 / 2.0) + (I - 1000) - 500;
    }
  } else {
    u = t;
  }
  if (I >= kShortestSlideMs) u = std::min(u, I - 1000);
  return u;
}

int64_t SlowMotion::settleTimeMs(int intervalMs) {
  if (intervalMs >= 2000) return intervalMs;
  if (intervalMs >= kShortestSlideMs) return intervalMs - 1000;
  return 0;
}

void SlowMotion::advance(int64_t nowMs, int intervalMs) {
  // An interval below a second is the next item being called in at once:
  // the picture holds where it is rather than leaping towards E.
  if (intervalMs < kShortestSlideMs) return;
  const double u = double(easedTimeMs(nowMs - startMs_, intervalMs));
  const double I = intervalMs;
  const auto along = [u, I](int s, int e) { return s + double(e - s) * u / I; };
  const double left = along(S_.x(), E_.x());
  const double top = along(S_.y(), E_.y());
  const double right = along(S_.x() + S_.width(), E_.x() + E_.width());
  const double bottom = along(S_.y() + S_.height(), E_.y() + E_.height());
  C_ = QRectF(left, top, right - left, bottom - top);
  angle_ = u / I * A_;
  lastTickMs_ = nowMs;
}

bool SlowMotion::moves() const { return E_ != S_ || A_ != 0; }

bool SlowMotion::moving(int64_t nowMs, int intervalMs) const {
  return moves() && nowMs - startMs_ < settleTimeMs(intervalMs);
}

QTransform SlowMotion::transform(QSize imageFrameSize) const {
  // Each step applies after the previous one (QTransform a * b: a first).
  QTransform matrix;
  if (settings_.SlideZoomTilt) {
    const double cx = imageFrameSize.width() / 2, cy = imageFrameSize.height() / 2;
    matrix = QTransform::fromTranslate(-cx, -cy) * QTransform().rotate(angle_) * QTransform::fromTranslate(cx, cy);
  }
  const double s = S_.width() == 0 ? 1.0 : C_.width() / S_.width();
  matrix *= QTransform::fromScale(s, s);
  matrix *= QTransform::fromTranslate(C_.x() - S_.x(), C_.y() - S_.y());
  // With tilt ImageFrame has a clear one-pixel edge around the picture.
  const int edge = settings_.SlideZoomTilt ? 1 : 0;
  matrix *= QTransform::fromTranslate(S_.x() - edge, S_.y() - edge);
  return matrix;
}

}  // namespace slideshow
