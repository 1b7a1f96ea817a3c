#include "animation_timer.h"

namespace shell {

AnimationTimer::AnimationTimer(slideshow::PictureAnimation& animation, const platform::Clock& clock, QObject* parent)
    : QObject(parent), animation_(animation), clock_(clock), timer_(new QTimer(this)) {
  timer_->setObjectName(QStringLiteral("GifTimer"));
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);  // frame times are a few milliseconds apart
  connect(timer_, &QTimer::timeout, this, &AnimationTimer::timeout);
}

void AnimationTimer::reschedule() {
  const auto delay = pacer_.delayMs(clock_.nowMs(), animation_.nextChangeMs());
  if (!delay) {
    timer_->stop();
    return;
  }
  timer_->start(*delay);
}

void AnimationTimer::timeout() {
  animation_.GifTimerTimer();
  pacer_.drew(clock_.nowMs());
  reschedule();
}

}  // namespace shell
