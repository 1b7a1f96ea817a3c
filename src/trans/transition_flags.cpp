/*
 * One process-wide set of flags, made on the first call.
 */
#include "transition_flags.h"

namespace trans {

TransitionFlags& transitionFlags() {
  static TransitionFlags flags;
  return flags;
}

}  // namespace trans
