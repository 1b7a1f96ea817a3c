#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace shell {

// Turns SIGTERM into a call on the event loop: the signal handler only
// writes one byte to a pipe, and `onSignal` runs from the loop, where closing
// the window and removing temporary files is safe. One per process.
class TerminationSignal : public QObject {
 public:
  explicit TerminationSignal(std::function<void()> onSignal, QObject* parent = nullptr);
  ~TerminationSignal() override;
  bool installed() const { return notifier_ != nullptr; }

 private:
  std::function<void()> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace shell
