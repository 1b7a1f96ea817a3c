#pragma once

#include <QSize>
#include <QtGlobal>

namespace platform {

// Whether `windowId` names an existing native window of the session (an X11
// window id, a window handle on Windows). A handle from the command line is
// checked before anything is made a child of it.
bool nativeWindowExists(quint64 windowId);

// The inside size of that window; an empty size when there is no such window.
QSize nativeWindowSize(quint64 windowId);

}  // namespace platform
