/*
 * Feeds clock readings to the meter from a repeating timer until finish() stops it and reports the
 * longest delay.
 */
#include "event_loop_stall_watch.h"

#include <QTimer>

namespace shell {

EventLoopStallWatch::EventLoopStallWatch(const platform::Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), timer_(new QTimer(this)) {
  // Keeps the timer's own coarseness from counting as a stall.
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(EventLoopStallMeter::kTickMs);
  connect(timer_, &QTimer::timeout, this, [this] { meter_.tick(clock_.nowMs()); });
  timer_->start();
}

void EventLoopStallWatch::finish(const std::function<void(const QString&)>& log) {
  // A second call logs nothing.
  if (!timer_->isActive()) return;
  timer_->stop();
  if (log) log(QStringLiteral("Longest user-interface stall: %1 ms").arg(meter_.longestMs()));
}

}  // namespace shell
