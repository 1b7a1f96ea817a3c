#pragma once

#include "run_mode.h"

#include <QStringList>

namespace shell {

// Minimising the running show starts the program's own file afresh and ends
// this instance. The system's open verb starts a saver file as the
// full-screen saver and any other file as itself, so the new instance runs
// the same show: the saver gets its "/s", the presentation no arguments.
// Nothing from outside the program reaches the command line.
class MinimizeRestart {
 public:
  // Whether minimising restarts the program in this mode.
  static bool applies(const RunModeChoice& choice) { return choice.showsSlideShow(); }
  static QStringList arguments(const RunModeChoice& choice);
};

}  // namespace shell
