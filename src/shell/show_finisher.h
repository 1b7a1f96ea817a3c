#pragma once

#include "transition_flags.h"

#include <QString>

#include <functional>

namespace shell {

// The one way the show ends: the password check, the stop of the players and
// the close of the window, or — while a transition runs — the request that
// it ends without its last frame (its end then calls FinishScreenSaver again).
class ShowFinisher {
 public:
  struct Hooks {
    std::function<void()> Suspend;
    std::function<void()> Resume;
    std::function<bool()> hostExists;      // the full-screen treatment is still in place
    std::function<bool()> VerifyPassword;  // true: the show may end
    std::function<void()> stopPlayers;     // animated GIF, video, music, enter sound, in that order
    std::function<void()> closeWindow;
    std::function<void(const QString&)> log;
  };

  ShowFinisher(trans::TransitionFlags& flags, Hooks hooks) : flags_(flags), hooks_(std::move(hooks)) {}

  // True when the show is ending (the window closes now or after the
  // running transition); false when it goes on.
  bool FinishScreenSaver(bool confirm);

  // The password question of the full-screen saver: the cursor is shown for
  // it, and hidden again when the answer is no. Other modes need no password.
  static bool passwordAnswer(bool fullScreenSaver, const std::function<void()>& showCursorStep,
                             const std::function<void()>& hideCursorStep, const std::function<bool()>& systemCheck);

 private:
  trans::TransitionFlags& flags_;
  Hooks hooks_;
};

}  // namespace shell
