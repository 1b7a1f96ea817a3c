/*
 * Wraps one repeating QTimer that calls the given callback at every timeout until it is stopped.
 */
#include "system_slide_timer.h"

#include "slide_timing.h"

#include <utility>

namespace shell {

SystemSlideTimer::SystemSlideTimer(std::function<void()> fired, QObject* parent)
    : QObject(parent), timer_(new QTimer(this)) {
  timer_->setObjectName(QStringLiteral("Timer"));
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(slideshow::kInitialSlideIntervalMs);
  connect(timer_, &QTimer::timeout, this, [fired = std::move(fired)] {
    if (fired) fired();
  });
}

// A call while the timer runs starts the wait afresh: 5000 given 3 s into a slide fires 5 s from
// then.
void SystemSlideTimer::apply(bool enabled, int intervalMs) {
  if (!enabled) {
    timer_->stop();
    return;
  }
  // start() keeps the timer's type: every re-arming stays precise.
  timer_->start(intervalMs);
}

}  // namespace shell
