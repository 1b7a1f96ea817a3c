#pragma once

#include "random.h"

#include <QRect>
#include <QSize>

namespace media {

// Where PanelDisplay, the panel that shows a Flash movie or a video, goes on
// the screen for a movie of natural size w × h, by the item's
// size-and-position mode. The panel is one pixel wider and taller than the
// movie wherever the movie keeps its natural size.
class PanelPlacement {
 public:
  static QRect place(QSize natural, QSize screen, int mode, platform::Random& random);

  // A random offset in [0, span); 0 when the panel is as large as the
  // screen or larger, never negative.
  static int randomOffset(int span, platform::Random& random);
};

}  // namespace media
