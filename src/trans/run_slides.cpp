#include "runners.h"

namespace trans {

void RunSlides(TransitionSurface&, const TransitionEnvironment&, int) {}

}  // namespace trans
