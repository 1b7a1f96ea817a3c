#include "termination_signal.h"

#include <QMetaObject>

#include <atomic>

#include <windows.h>

namespace platform {

namespace {

// The console's handler runs on a thread of its own: it only posts the call
// to the object's thread.
std::atomic<TerminationSignal*> receiver{nullptr};

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event != CTRL_CLOSE_EVENT && event != CTRL_SHUTDOWN_EVENT && event != CTRL_LOGOFF_EVENT &&
      event != CTRL_BREAK_EVENT) {
    return FALSE;
  }
  TerminationSignal* target = receiver.load();
  if (target == nullptr) return FALSE;
  QMetaObject::invokeMethod(target, [target] { target->deliver(); }, Qt::QueuedConnection);
  return TRUE;
}

}  // namespace

TerminationSignal::TerminationSignal(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  receiver.store(this);
  installed_ = SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
}

TerminationSignal::~TerminationSignal() {
  if (installed_) SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  receiver.store(nullptr);
}

void TerminationSignal::deliver() {
  if (onSignal_) onSignal_();
}

}  // namespace platform
