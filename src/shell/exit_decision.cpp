/*
 * Turns one input notice and the exit settings into an outcome that the caller carries out;
 * nothing is closed or shown here. Pointer moves take their own path, measured against the
 * reference point, while buttons, keys and activation changes share the other. On that path the
 * order matters, since later key rules build on or cancel the earlier decision.
 */
#include "exit_decision.h"

#include <cstdlib>

namespace shell {

namespace {

const QString kMouseMoveLine = QStringLiteral("Detected Mouse Move");
const QString kClickOrKeyLine = QStringLiteral("Detected Mouse Click or Key Press or App Activate");

bool isKeyboard(InputKind kind) { return kind == InputKind::KeyPress || kind == InputKind::KeyRelease; }

bool isButtonOrActivation(InputKind kind) {
  return kind == InputKind::MouseButton || kind == InputKind::ActivationChange;
}

}  // namespace

ExitDecision::ExitDecision(const ExitSettings& settings, QPoint referencePoint)
    : settings_(settings), reference_(referencePoint) {}

bool ExitDecision::escEnds() const {
  const bool noneOn =
      !settings_.ExitMouseMove && !settings_.ExitMouseButton && !settings_.ExitKeyboard && !settings_.ExitESC;
  return settings_.ExitESC || noneOn;
}

ExitOutcome ExitDecision::decideMouseMove(QPoint position) {
  ExitOutcome outcome;
  outcome.logLine = kMouseMoveLine;
  // Each axis is tested alone and must exceed the threshold: from (100, 100), a move to (105, 95)
  // does not count, but (106, 100) does.
  const bool moved =
      std::abs(position.x() - reference_.x()) > kMoveThreshold || std::abs(position.y() - reference_.y()) > kMoveThreshold;
  if (settings_.isPresentation && moved) {
    // The presentation's reference follows the pointer, so each further
    // qualifying move shows the toolbar again.
    reference_ = position;
    outcome.showToolbar = true;
    outcome.showCursor = true;
  }
  // With exit on movement off, a real move only brings the cursor back.
  if (moved && !settings_.ExitMouseMove) {
    outcome.showCursor = true;
    return outcome;
  }
  outcome.finish = moved;
  return outcome;
}

ExitOutcome ExitDecision::decide(const InputNotice& notice, bool suspended) {
  if (suspended) {
    return {};  // the password is being typed: it must not end the show again
  }
  if (notice.kind == InputKind::MouseMove) {
    return decideMouseMove(notice.position);
  }

  ExitOutcome outcome;
  if (settings_.isPresentation && notice.kind == InputKind::MouseButton && notice.leftButton &&
      !toolbarBounds_.contains(notice.position)) {
    outcome.nextItem = true;
  }

  bool decision = (isKeyboard(notice.kind) && settings_.ExitKeyboard) ||
                  (isButtonOrActivation(notice.kind) && settings_.ExitMouseButton);
  if (decision) {
    outcome.logLine = kClickOrKeyLine;
  }
  const bool keyDown = notice.kind == InputKind::KeyPress;
  // Reached when ExitKeyboard is off; Esc then ends the show without a log line.
  if (!decision && keyDown && notice.key == InputKey::Esc && escEnds()) {
    decision = true;
  }
  // F1 uses the link only if the press already ends the show, so with ExitKeyboard off it does
  // nothing.
  if (decision && keyDown && notice.key == InputKey::F1 && settings_.hasF1Link) {
    outcome.useF1Link = true;
  }
  // Comes last to overrule ExitKeyboard for the press. The release of F2 is a separate notice and
  // still finishes when ExitKeyboard is on.
  if (keyDown && notice.key == InputKey::F2 && settings_.WallpaperKey) {
    outcome.exportWallpaper = true;
    decision = false;
  }
  outcome.finish = decision;
  return outcome;
}

}  // namespace shell
