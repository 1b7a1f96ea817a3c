/*
 * Runs one transition on a worker thread while its frames are shown on the receiver's thread.
 * StartTransition resets the shared flags, creates the worker and ties its end to the completion
 * callback and to its own deletion. In run, the effect draws into the surface, whose frames pass
 * through the paced presenter to the blocking one and from there to the request's callback. The
 * live worker count in the flags admits one transition at a time.
 */
#include "trans_thread.h"

#include "random.h"
#include "refresh_paced_presenter.h"
#include "system_clock.h"
#include "transition_environment.h"
#include "transition_execute.h"
#include "transition_surface.h"

#include <QMetaObject>


namespace trans {

namespace {

// Hands each frame to the user-interface thread and waits until it is shown.
class BlockingPresenter : public FramePresenter {
 public:
  BlockingPresenter(QPointer<QObject> receiver,
                    std::function<void(const QImage&, const std::vector<EdgeRect>&)> present,
                    std::function<QImage(QSize)> frameBuffer)
      : receiver_(std::move(receiver)), present_(std::move(present)), frameBuffer_(std::move(frameBuffer)) {}

  QImage frameBuffer(QSize size) override { return frameBuffer_ ? frameBuffer_(size) : QImage(); }

  // The lambda can capture the image and the list by reference because the blocking connection
  // holds this call until the lambda has run or been dropped. The receiver must live in another
  // thread than the worker, or the call would deadlock.
  void presentFrame(const QImage& workFrame, const std::vector<EdgeRect>& changed) override {
    QObject* receiver = receiver_.data();
    if (receiver == nullptr || !present_) return;
    // An event dropped because the receiver went away still releases us.
    QMetaObject::invokeMethod(
        receiver, [this, &workFrame, &changed] { present_(workFrame, changed); }, Qt::BlockingQueuedConnection);
  }

 private:
  // Becomes null when the receiver is destroyed, after which presentFrame drops frames.
  QPointer<QObject> receiver_;
  std::function<void(const QImage&, const std::vector<EdgeRect>&)> present_;
  std::function<QImage(QSize)> frameBuffer_;
};

}  // namespace

// Counting here, on the starting thread, refuses a second start even before run has begun.
TTransThread::TTransThread(TransitionRequest request, std::shared_ptr<TransitionFlags> flags)
    : request_(std::move(request)), flags_(std::move(flags)), receiver_(request_.receiver) {
  ++flags_->liveWorkers;
}

TTransThread::~TTransThread() = default;

void TTransThread::run() {
  try {
    platform::Random random(request_.seed);
    const platform::Clock& clock = request_.clock != nullptr ? *request_.clock : platform::systemClock();
    BlockingPresenter blocking(receiver_, request_.present, request_.frameBuffer);
    RefreshPacedPresenter presenter(blocking, clock, request_.refreshIntervalMs);
    TransitionSurface surface(request_.newFrame, request_.oldFrame, presenter, request_.hardware);
    surface.OnFrame = request_.onFrame;
    // The caller's copies are no longer needed once the worker holds its own.
    request_.newFrame = QImage();
    request_.oldFrame = QImage();
    const auto sleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    const TransitionEnvironment environment{clock, [&presenter, &sleep](int ms) { presenter.pause(ms, sleep); },
                                            *flags_, random, request_.durationMs};
    ExecuteTransition(request_.effect, surface, environment);
    surface.FlushHeldFrame();
  } catch (...) {
  }
  // Reached after an exception too. Running is cleared before the count drops: once the count is
  // zero a new start may set it to true, and a late clear would wipe that out.
  flags_->TransitionRunning = false;
  --flags_->liveWorkers;  // a completion handler may start the next worker
}

bool StartTransition(TransitionRequest request, const std::shared_ptr<TransitionFlags>& shared) {
  TransitionFlags& flags = *shared;
  // A worker still alive keeps its flags: the refused start changes nothing.
  if (flags.liveWorkers.load() > 0) return false;
  flags.TransitionAbort = false;
  flags.TransitionSkip = false;
  // Set before the thread starts, so it cannot overwrite the false stored by a worker that
  // finishes quickly.
  flags.TransitionRunning = true;
  if (request.receiver == nullptr) {
    flags.TransitionRunning = false;
    return false;
  }
  try {
    // Receiver and completion are copied out before the request is moved into the worker.
    QObject* receiver = request.receiver;
    auto completion = request.completion;
    auto* worker = new TTransThread(std::move(request), shared);
    // With the receiver as context, the completion runs in its thread and is dropped if it has
    // been destroyed.
    QObject::connect(worker, &QThread::finished, receiver, [completion] {
      if (completion) completion();
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    return true;
  } catch (...) {
    flags.TransitionRunning = false;
    return false;
  }
}

}  // namespace trans
