/*
 * Settles first whether the show may end, through the password hook, then closes the window or
 * leaves flags for the running transition to act on.
 */
#include "show_finisher.h"

#include <exception>

namespace shell {

bool ShowFinisher::FinishScreenSaver(bool confirm) {
  // No question is asked while a transition runs; it waits for the call made after the transition.
  if (confirm && !flags_.TransitionRunning) {
    // Input typed into the password question must not end the show again.
    if (hooks_.Suspend) hooks_.Suspend();
    // A missing hook, or hostExists answering false, skips the question and leaves the consent
    // standing.
    if (hooks_.hostExists && hooks_.hostExists() && hooks_.VerifyPassword && !hooks_.VerifyPassword()) confirm = false;
    if (hooks_.Resume) hooks_.Resume();
  }
  if (!confirm) return false;
  try {
    if (hooks_.log) hooks_.log(QStringLiteral("FinishScreenSaver done"));
    flags_.TransitionAbort = true;
    if (hooks_.stopPlayers) hooks_.stopPlayers();
    if (!flags_.TransitionRunning) {
      if (hooks_.closeWindow) hooks_.closeWindow();
    } else {
      flags_.SkipFinalFrame = true;
    }
  } catch (const std::exception& error) {
    if (hooks_.log) hooks_.log(QStringLiteral("Err: ") + QString::fromLocal8Bit(error.what()));
    return false;
  }
  return true;
}

bool ShowFinisher::passwordAnswer(bool fullScreenSaver, const std::function<void()>& showCursorStep,
                                  const std::function<void()>& hideCursorStep,
                                  const std::function<bool()>& systemCheck) {
  showCursorStep();
  if (!fullScreenSaver) return true;
  if (systemCheck()) return true;
  // Takes back the step above, so a refusal leaves the cursor count unchanged.
  hideCursorStep();
  return false;
}

}  // namespace shell
