#pragma once

#include "presentation_actions.h"
#include "system_clock.h"
#include "toolbar_hide_rule.h"

#include <QFrame>
#include <QTimer>

#include <array>
#include <functional>

class QAction;
class QToolButton;

namespace shell {

// The presentation's toolbar `PresPanel`: a 193 × 41 raised panel with Play,
// Pause, Back, Next and Close in a fixed row (it cannot be dragged or
// floated). Hidden at start; a qualifying pointer move shows it and its hide
// timer hides it again 5 s later, unless the pointer rests on it.
class PresentationToolbar : public QFrame {
  Q_OBJECT
 public:
  // `parent` is the saver window covering the primary screen.
  explicit PresentationToolbar(QWidget* parent, const platform::Clock& clock = platform::systemClock());

  // Places the panel for a window of this size (20 pixels above the bottom, centred).
  void placeFor(QSize screenSize);

  QAction* action(PresentationAction which) const { return actions_[static_cast<size_t>(which)]; }
  QToolButton* button(PresentationAction which) const { return buttons_[static_cast<size_t>(which)]; }

  // Play and Pause: exactly one of them can be used. Triggering either one
  // switches them itself; this is for the owner to set the state directly.
  void setPlaying(bool playing);
  bool isPlaying() const { return playing_; }

  // A pointer move of more than the threshold (the exit outcome's
  // showToolbar): show the panel and restart the hide timer.
  void pointerMoved();
  // The show ends: hide the panel, stop the timer.
  void stopShowing();

  // The panel's rectangle in screen pixels, for the exit decision.
  QRect globalBounds() const;

  // Where the pointer is, in screen pixels (QCursor::pos by default).
  void setPointerSource(std::function<QPoint()> pointer) { pointer_ = std::move(pointer); }

  const ToolbarHideRule& hideRule() const { return hideRule_; }
  QTimer& PresPanelHideTimer() { return hideTimer_; }

 public slots:
  // The hide timer's handler: hides the panel and the cursor unless the
  // pointer is on the panel.
  void PresPanelHideTimerTimer();

 signals:
  void playTriggered();   // ActPlayExecute: IsPlaying is now true
  void pauseTriggered();  // ActPauseExecute: IsPlaying is now false
  void backTriggered();
  void nextTriggered();
  void closeTriggered();
  void hiddenByTimer();   // the panel and the cursor have just been hidden

 private:
  void buildRow();

  ToolbarHideRule hideRule_;
  QTimer hideTimer_;
  std::array<QAction*, kPresentationActionCount> actions_{};
  std::array<QToolButton*, kPresentationActionCount> buttons_{};
  std::function<QPoint()> pointer_;
  bool playing_ = true;
};

}  // namespace shell
