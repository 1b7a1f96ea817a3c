#pragma once

#include "clock.h"
#include "event_loop_stall_meter.h"

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

namespace shell {

// Ticks an EventLoopStallMeter from a short precise timer of the
// user-interface thread while a traced show runs.
class EventLoopStallWatch : public QObject {
 public:
  // Starts ticking at once.
  EventLoopStallWatch(const platform::Clock& clock, QObject* parent);

  // Stops, and writes "Longest user-interface stall: N ms" through `log`.
  void finish(const std::function<void(const QString&)>& log);

 private:
  const platform::Clock& clock_;
  QTimer* timer_;
  EventLoopStallMeter meter_;
};

}  // namespace shell
