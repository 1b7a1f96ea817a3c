/*
 * Drives a picture's animation with a single-shot timer that is set anew after each tick. A
 * timeout advances the animation, tells the pacer when that happened and then asks it for the next
 * delay. The animation and the clock are held by reference and must outlive the timer.
 */
#include "animation_timer.h"

#include "debug_log.h"

namespace shell {

AnimationTimer::AnimationTimer(slideshow::PictureAnimation& animation, const platform::Clock& clock, QObject* parent)
    : QObject(parent), animation_(animation), clock_(clock), timer_(new QTimer(this)) {
  timer_->setObjectName(QStringLiteral("GifTimer"));
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);  // frame times are a few milliseconds apart
  connect(timer_, &QTimer::timeout, this, &AnimationTimer::timeout);
}

AnimationTimer::~AnimationTimer() {
  if (ticks_ == 0) return;
  platform::DebugLog(QStringLiteral("GifTimer drew %1 frames from %2 ms to %3 ms")
                         .arg(ticks_)
                         .arg(firstTickMs_)
                         .arg(lastTickMs_));
}

void AnimationTimer::reschedule() {
  const auto delay = pacer_.delayMs(clock_.nowMs(), animation_.nextChangeMs());
  // No delay means no change is due, so the timer stays off until reschedule() is called again.
  if (!delay) {
    timer_->stop();
    return;
  }
  timer_->start(*delay);
}

void AnimationTimer::timeout() {
  animation_.GifTimerTimer();
  // Read after the tick, so the time spent drawing is included; the pacer must have it before
  // reschedule() asks for a delay.
  const int64_t now = clock_.nowMs();
  pacer_.drew(now);
  if (ticks_++ == 0) firstTickMs_ = now;
  lastTickMs_ = now;
  reschedule();
}

}  // namespace shell
