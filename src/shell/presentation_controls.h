#pragma once

#include "exit_decision.h"
#include "read_data.h"

#include <functional>
#include <memory>

class QWidget;

namespace shell {

class ExitEventFilter;
class PresentationToolbar;

// The show window's input: the exit decision that judges every key, click
// and move, and in the presentation the toolbar whose buttons drive the show.
class PresentationControls {
 public:
  struct Actions {
    std::function<void()> play, pause, back, next, close;
    std::function<bool()> suspended;                  // input is not judged while the show is suspended
    std::function<void(const ExitOutcome&)> outcome;  // one judged input
  };

  // The decision takes the pointer's position now as its reference point;
  // the toolbar and the event filter are children of `window`.
  PresentationControls(QWidget& window, const SaverData& data, bool isPresentation, Actions actions);
  ~PresentationControls();
  PresentationControls(const PresentationControls&) = delete;
  PresentationControls& operator=(const PresentationControls&) = delete;

  static ExitSettings exitSettings(const SaverData& data, bool isPresentation);

  // The pointer moved: the toolbar shows, and clicks on it are its own.
  void pointerMoved();
  // The window hides: input is no longer judged, the toolbar no longer shows.
  void stop();

 private:
  std::unique_ptr<ExitDecision> decision_;
  PresentationToolbar* toolbar_ = nullptr;
  ExitEventFilter* filter_ = nullptr;
};

}  // namespace shell
