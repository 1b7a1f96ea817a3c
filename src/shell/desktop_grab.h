#pragma once

#include <QImage>
#include <QRect>

namespace shell {

// The pixels of the desktop inside `area` (global coordinates), as they are
// now; a null image where the window system does not give them (the caller
// then shows black).
QImage copyDesktop(const QRect& area);

}  // namespace shell
