#pragma once

#include <QtGlobal>

namespace platform {

// Whether `windowId` names an existing native window of the session (an X11
// window id, a window handle on Windows). A handle from the command line is
// checked before anything is made a child of it.
bool nativeWindowExists(quint64 windowId);

}  // namespace platform
