#pragma once

#include "transition_surface.h"

namespace trans {

// The pace of a fade: the alpha level rises by `q` per frame and a frame
// follows every `d` milliseconds (10 ≤ d ≤ 25), so about 255 / q frames
// fill the duration.
struct FadeStep {
  double q = 1.1;
  int d = 0;
};

// Searches q among the powers of 1.1 until d = floor(D / (255 / q)) lies in
// 10..25. A duration of 0 or below (a stored speed table can be edited)
// would never end the search: it counts as the shortest speed's duration.
FadeStep chooseFadeStep(int durationMs);

// One frame of "Crossfade" (variant 1) or "Fade To Black" (2) at the alpha
// level `a` (1 to below 255), drawn into WorkFrame on the software path.
// The crossfade shows the new frame at the master alpha round(a) over the
// old one; fade to black spends a < 127 dimming the old frame into black and
// the rest raising the new one out of it, each at twice the rate.
void drawFadeFrame(TransitionSurface& surface, int variant, double a);

}  // namespace trans
