/*
 * Wires the show window's input. The user's settings and the package header are gathered into one
 * ExitSettings for the decision, and an event filter built on that decision reports to the
 * caller's actions. A presentation also gets a toolbar, whose screen rectangle the decision has to
 * know; otherwise toolbar_ stays null and is tested before use.
 */
#include "presentation_controls.h"

#include "cursor_visibility.h"
#include "exit_event_filter.h"
#include "presentation_toolbar.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <utility>

namespace shell {

ExitSettings PresentationControls::exitSettings(const SaverData& data, bool isPresentation) {
  ExitSettings settings;
  settings.ExitMouseMove = data.settings.ExitMouseMove;
  settings.ExitMouseButton = data.settings.ExitMouseButton;
  settings.ExitKeyboard = data.settings.ExitKeyboard;
  settings.ExitESC = data.settings.ExitESC;
  settings.WallpaperKey = data.package.header.WallpaperKey;
  settings.hasF1Link = !data.package.text(package::kF1LinkText).isEmpty();
  settings.isPresentation = isPresentation;
  return settings;
}

PresentationControls::PresentationControls(QWidget& window, const SaverData& data, bool isPresentation,
                                           Actions actions)
    : decision_(std::make_unique<ExitDecision>(exitSettings(data, isPresentation), QCursor::pos())) {
  if (isPresentation) {
    toolbar_ = new PresentationToolbar(&window);
    toolbar_->setPalette(QGuiApplication::palette());  // the window's own palette is the show's background
    toolbar_->placeFor(window.size());
    // With the window as context object, Qt drops these connections when it is destroyed, so no
    // action runs after that.
    QObject::connect(toolbar_, &PresentationToolbar::playTriggered, &window, actions.play);
    QObject::connect(toolbar_, &PresentationToolbar::pauseTriggered, &window, actions.pause);
    QObject::connect(toolbar_, &PresentationToolbar::backTriggered, &window, actions.back);
    QObject::connect(toolbar_, &PresentationToolbar::nextTriggered, &window, actions.next);
    QObject::connect(toolbar_, &PresentationToolbar::closeTriggered, &window, actions.close);
    QObject::connect(toolbar_, &PresentationToolbar::hiddenByTimer, &window,
                     [] { platform::SetCursorVisible(false); });
    decision_->setToolbarBounds(toolbar_->globalBounds());
  }
  // Installed last, so the decision already knows the toolbar's rectangle when the first input
  // arrives.
  filter_ = new ExitEventFilter(*decision_, std::move(actions.suspended), std::move(actions.outcome), &window);
  filter_->install();
}

PresentationControls::~PresentationControls() = default;

void PresentationControls::pointerMoved() {
  if (toolbar_ == nullptr) return;
  toolbar_->pointerMoved();
  // Read again after the toolbar has reacted to the move, so the decision works with its current
  // rectangle.
  decision_->setToolbarBounds(toolbar_->globalBounds());
}

void PresentationControls::stop() {
  // The constructor sets filter_ in both modes, so it needs no null test, unlike the toolbar.
  filter_->remove();
  if (toolbar_ != nullptr) toolbar_->stopShowing();
}

}  // namespace shell
