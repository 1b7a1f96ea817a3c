#pragma once

#include "read_data.h"

class QWidget;

namespace configbox {
class ConfigBox;
}

namespace shell {

// The window of the configuration box mode: a dialog the box fills, of the
// box's size, centred on the primary screen's free area.
class ConfigBoxMode {
 public:
  // The box made inside `window`, which takes its size and place and shows.
  static configbox::ConfigBox* open(QWidget& window, SaverData& data);
};

}  // namespace shell
