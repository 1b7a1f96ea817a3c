#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace shell {

// The window's slide timer: the system timer the show switches on and off.
// A slide lasts its interval to the millisecond once its transition has
// ended, so the timer is a precise one: Qt's default coarse timers fire up
// to 5 % early or late and round long intervals to whole seconds.
class SystemSlideTimer : public QObject {
 public:
  SystemSlideTimer(std::function<void()> fired, QObject* parent);

  // (Re)starts the timer `intervalMs` from now, or stops it.
  void apply(bool enabled, int intervalMs);
  void stop() { timer_->stop(); }
  const QTimer& timer() const { return *timer_; }

 private:
  QTimer* timer_;
};

}  // namespace shell
