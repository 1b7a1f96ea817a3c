#include "fade_step.h"

#include "effect_table.h"

#include <algorithm>
#include <cmath>

namespace trans {

FadeStep chooseFadeStep(int durationMs) {
  const double D = durationMs > 0 ? durationMs : durationForSpeed(10);
  FadeStep step;
  // For any positive D the search ends: d moves by a factor of 1.1 per round
  // and the window 10..25 is wider than that.
  do {
    if (step.d <= 25) {
      step.q *= 1.1;
    } else {
      step.q /= 1.1;
    }
    step.d = static_cast<int>(std::floor(D / (255 / step.q)));
  } while (step.d < 10 || step.d > 25);
  return step;
}

}  // namespace trans
