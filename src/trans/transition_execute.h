#pragma once

#include "transition_environment.h"
#include "transition_surface.h"

namespace trans {

// The body of a transition: the hard cut or the effect's runner, then the
// complete new frame unless SkipFinalFrame is set. Any exception ends it
// silently. Clears TransitionRunning after the cut's single frame; the
// caller clears it at the very end.
void ExecuteTransition(int effect, TransitionSurface& surface, const TransitionEnvironment& environment);

}  // namespace trans
