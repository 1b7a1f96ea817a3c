/*
 * Turns SIGTERM into an ordinary callback on the Qt event loop. The handler writes a byte to a
 * pipe, and the notifier on the read end takes it out and calls deliver. A signal handler gets no
 * object, so the pipe is shared by the process and serves one instance at a time.
 */
#include "termination_signal.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

int signalPipe[2] = {-1, -1};

// Runs in signal context, where little more than a plain write is allowed.
void onTerminate(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void closePipe() {
  for (int& fd : signalPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace

TerminationSignal::TerminationSignal(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  if (::pipe(signalPipe) != 0) return;
  for (int fd : signalPipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
  struct sigaction action = {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (::sigaction(SIGTERM, &action, nullptr) != 0) {
    closePipe();
    return;
  }
  installed_ = true;
  notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
    deliver();
  });
}

TerminationSignal::~TerminationSignal() {
  // The handler goes before the pipe closes, or a late signal would write to a closed descriptor.
  if (installed_) ::signal(SIGTERM, SIG_DFL);
  delete notifier_;
  closePipe();
}

void TerminationSignal::deliver() {
  if (onSignal_) onSignal_();
}

}  // namespace platform
