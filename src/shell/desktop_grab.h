#pragma once

#include <QImage>
#include <QRect>

namespace shell {

// The pixels of the desktop inside `area` (global coordinates), as they are
// now; a null image where the window system does not give them (the caller
// then shows black).
QImage copyDesktop(const QRect& area);

// What the first screen shows until its first frame is painted, and where:
// the desktop as it was on the primary screen, or, for a show hosted in
// another program's window (which that program has made black), black of
// the host window's size.
struct FirstScreenStart {
  QRect geometry;
  QImage picture;
};
FirstScreenStart firstScreenStart(bool hosted, quint64 hostWindow);

}  // namespace shell
