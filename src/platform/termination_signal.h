#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace platform {

// Turns the system's request to end the process into a call on the event
// loop: SIGTERM here, the console's close and shut-down events on Windows.
// The handler itself only leaves a note, and `onSignal` runs from the loop,
// where closing the window and removing temporary files is safe. One per
// process; the request goes back to the system's default when it ends.
class TerminationSignal : public QObject {
 public:
  explicit TerminationSignal(std::function<void()> onSignal, QObject* parent = nullptr);
  ~TerminationSignal() override;
  TerminationSignal(const TerminationSignal&) = delete;
  TerminationSignal& operator=(const TerminationSignal&) = delete;

  bool installed() const { return installed_; }
  // What runs at the next request, in place of the one given first.
  void setOnSignal(std::function<void()> onSignal) { onSignal_ = std::move(onSignal); }
  // Runs `onSignal`; called on the object's thread once a request arrived.
  void deliver();

 private:

  std::function<void()> onSignal_;
  QSocketNotifier* notifier_ = nullptr;  // only where the request comes through a pipe
  bool installed_ = false;
};

}  // namespace platform
