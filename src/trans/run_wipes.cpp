#include "runners.h"

namespace trans {

void RunWipes(TransitionSurface&, const TransitionEnvironment&, int) {}

void RunLineDrop(TransitionSurface&, const TransitionEnvironment&, int) {}

}  // namespace trans
