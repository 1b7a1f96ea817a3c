/*
 * Declares the entry points that play a transition on a surface. They share one signature, so a
 * single function pointer type fits them all, and the variant picks the motion within a family.
 */
#pragma once

#include "transition_environment.h"
#include "transition_surface.h"

namespace trans {

// One routine per effect family (see EffectRunner). The frame size is the
// surface's FrameWidth × FrameHeight.
void RunSlides(TransitionSurface& surface, const TransitionEnvironment& environment, int variant);
// Blocks until no piece moves or a stop is requested; the frame in which everything has arrived is
// drawn but not presented.
void RunWipes(TransitionSurface& surface, const TransitionEnvironment& environment, int variant);
void RunLineDrop(TransitionSurface& surface, const TransitionEnvironment& environment, int variant);
void RunBoxOut(TransitionSurface& surface, const TransitionEnvironment& environment, int variant);
void RunBoxIn(TransitionSurface& surface, const TransitionEnvironment& environment, int variant);
void RunEllipses(TransitionSurface& surface, const TransitionEnvironment& environment, int variant);
void RunShapes(TransitionSurface& surface, const TransitionEnvironment& environment, int variant);
void RunRandomReveal(TransitionSurface& surface, const TransitionEnvironment& environment, int variant);
void RunSpiral(TransitionSurface& surface, const TransitionEnvironment& environment, int variant);
// Returns without drawing for a variant outside 1 to 12.
void RunZooms(TransitionSurface& surface, const TransitionEnvironment& environment, int variant);
void RunFade(TransitionSurface& surface, const TransitionEnvironment& environment, int variant);
void RunFadeUnfold(TransitionSurface& surface, const TransitionEnvironment& environment, int variant);

}  // namespace trans
