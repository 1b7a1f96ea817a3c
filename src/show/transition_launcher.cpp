/*
 * Hands requests to the transition thread and, at the end, waits a bounded time for its worker
 * count to reach zero.
 */
#include "transition_launcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace show {

bool ThreadTransitionLauncher::start(trans::TransitionRequest request,
                                     const std::shared_ptr<trans::TransitionFlags>& flags) {
  return trans::StartTransition(std::move(request), flags);
}

void ThreadTransitionLauncher::waitForWorker(const trans::TransitionFlags& flags, int longestMs) {
  QElapsedTimer waited;
  waited.start();
  while (flags.liveWorkers.load() > 0 && waited.elapsed() < longestMs) {
    // Without event handling here the worker's frames would not be shown, and it waits for each.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

}  // namespace show
