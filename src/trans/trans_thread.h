#pragma once

#include "edge_rect.h"
#include "hardware_canvas.h"
#include "clock.h"
#include "transition_flags.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace trans {

// What the user-interface thread asks for when it starts a transition.
struct TransitionRequest {
  QImage newFrame;
  QImage oldFrame;
  int effect = 0;
  int durationMs = 4000;
  // The worker's random numbers (a random effect, the random reveals) come
  // from a generator seeded with this; the show draws it from its own.
  uint32_t seed = 0;
  // The worker's clock; nullptr for the system's.
  const platform::Clock* clock = nullptr;
  // The user-interface object that shows the frames. Presentations and the
  // completion run on its thread; once it is gone they are dropped.
  QObject* receiver = nullptr;
  // Puts the work frame on the screen (the window's target bitmap plus a
  // repaint of the changed rectangles). Runs on the receiver's thread while
  // the worker waits.
  std::function<void(const QImage& workFrame, const std::vector<EdgeRect>& changed)> present;
  // A work frame the window shows without a copy (shared memory), or a null
  // image; called on the worker. Unset: the worker's frames are its own.
  std::function<QImage(QSize)> frameBuffer;
  // Draws the animated overlays on the work frame before it is shown.
  std::function<void(QImage&)> onFrame;
  // The display's refresh interval: frames presented sooner than this after
  // the last shown one wait for the next (0: every frame is shown).
  double refreshIntervalMs = 0;
  // Runs once on the receiver's thread after the worker has ended.
  std::function<void()> completion;
  slideshow::TDXRecord* hardware = nullptr;
};

// The worker that animates one transition on its own thread. It owns its
// bitmaps and deletes itself (on the user-interface thread) after the
// completion handler has run.
class TTransThread : public QThread {
  Q_OBJECT
 public:
  TTransThread(TransitionRequest request, std::shared_ptr<TransitionFlags> flags);
  ~TTransThread() override;

 protected:
  void run() override;

 private:
  TransitionRequest request_;
  // Shared: a worker that outlives its owner still has its flags.
  std::shared_ptr<TransitionFlags> flags_;
  QPointer<QObject> receiver_;
};

// Starts a transition worker on `flags`: clears TransitionAbort and
// TransitionSkip and sets TransitionRunning. False, with no new worker, when
// none can start: while a worker of these flags is still alive (the flags
// are left alone) or when the request has no receiver (TransitionRunning is
// clear); the caller then continues as after a finished transition.
bool StartTransition(TransitionRequest request, const std::shared_ptr<TransitionFlags>& flags);

}  // namespace trans
