#pragma once

#include "edge_rect.h"
#include "hardware_canvas.h"
#include "transition_flags.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <vector>

namespace trans {

// What the user-interface thread asks for when it starts a transition.
struct TransitionRequest {
  QImage newFrame;
  QImage oldFrame;
  int effect = 0;
  int durationMs = 4000;
  // The user-interface object that shows the frames. Presentations and the
  // completion run on its thread; once it is gone they are dropped.
  QObject* receiver = nullptr;
  // Puts the work frame on the screen (the window's target bitmap plus a
  // repaint of the changed rectangles). Runs on the receiver's thread while
  // the worker waits.
  std::function<void(const QImage& workFrame, const std::vector<EdgeRect>& changed)> present;
  // Draws the animated overlays on the work frame before it is shown.
  std::function<void(QImage&)> onFrame;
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
  TTransThread(TransitionRequest request, TransitionFlags& flags);
  ~TTransThread() override;

  // Workers alive in the process; the show never runs two at once.
  static int liveWorkers();

 protected:
  void run() override;

 private:
  TransitionRequest request_;
  TransitionFlags& flags_;
  QPointer<QObject> receiver_;
};

// Starts a transition worker: clears TransitionAbort and TransitionSkip,
// sets TransitionRunning and the process-wide duration. False, with no new
// worker, when none can start: while one is still alive (its flags are left
// alone) or when the request has no receiver (TransitionRunning is clear);
// the caller then continues as after a finished transition.
bool StartTransition(TransitionRequest request, TransitionFlags& flags = transitionFlags());

}  // namespace trans
