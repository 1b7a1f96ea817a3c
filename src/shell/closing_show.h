#pragma once

#include "form_close_steps.h"
#include "read_data.h"

#include <QString>

namespace shell {

// What the closing needs to know of the show it closes. The link opened at
// the end is the F1 link when F1 ended the show, else the package's exit
// link; a show hosted in another program's window opens none and shows no
// exit banner, as the host owns the screen.
class ClosingShow {
 public:
  struct State {
    bool isPreview = false;
    bool isRunning = false;
    bool hosted = false;
    bool transitionRunning = false;
    int osVersionId = -1;
    QString f1Link;  // set when F1 ended the show
  };

  static FormCloseContext context(const SaverData& data, const State& state);
};

}  // namespace shell
