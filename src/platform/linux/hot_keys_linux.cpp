#include "hot_keys.h"

namespace platform {

// Here Print Screen belongs to the desktop session: no window system offers a
// per-window registration that turns the session's capture off, and a
// global grab would fail whenever the session holds the key, or take it from
// the user's own tools. The full-screen window gets the key as input while it
// has the focus, so nothing is registered.
int RegisterSaverHotKeys(quintptr /*nativeWindow*/) { return 0; }

void UnregisterSaverHotKeys(quintptr /*nativeWindow*/) {}

}  // namespace platform
