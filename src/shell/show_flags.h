#pragma once

#include "transition_flags.h"

namespace shell {

// The show-wide flags shared with the transition worker.
using ShowFlags = trans::TransitionFlags;

}  // namespace shell
