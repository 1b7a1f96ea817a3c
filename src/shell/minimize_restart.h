#pragma once

#include "run_mode.h"

#include <QStringList>

#include <functional>

namespace shell {

// Minimising the running show starts the program's own file afresh and ends
// this instance. The system's open verb starts a saver file as the
// full-screen saver and any other file as itself, so the new instance runs
// the same show: the saver gets its "/s", the presentation no arguments.
// Nothing from outside the program reaches the command line.
class MinimizeRestart {
 public:
  struct Hooks {
    std::function<void()> hideWindow;
    std::function<void(const QStringList& arguments)> startAgain;  // the program's own file, detached
    std::function<void()> closeWindow;                             // the window's closing ("Form Close")
    std::function<bool()> windowShown;  // a window of this instance is still to be seen (the exit banner)
    std::function<void()> quit;         // leaves the event loop: the window is destroyed and the program ends
    std::function<void(std::function<void()>)> later;  // runs the step from the event loop
  };

  // Whether minimising restarts the program in this mode.
  static bool applies(const RunModeChoice& choice) { return choice.showsSlideShow(); }
  static QStringList arguments(const RunModeChoice& choice);

  // Hides the window and starts the new instance; then, from the event loop,
  // closes this window and ends the program. The program cannot wait for its
  // last window to close: the hidden window's closing does not count as that,
  // so the old instance would live on unseen. A window still shown (the exit
  // banner) ends the program itself when it closes.
  static void restart(const RunModeChoice& choice, const Hooks& hooks);
  // Whether any top-level window of the application is visible.
  static bool anyWindowShown();
};

}  // namespace shell
