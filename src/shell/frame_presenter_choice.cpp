/*
 * Picks the way frames reach the windows and words the result for the trace. The two refusals that
 * need no attempt come first, so trySharedMemory runs at most once, and only on xcb without the
 * override. In each choice returned, sharedMemory is true exactly when reason is empty.
 */
#include "frame_presenter_choice.h"

namespace shell {

QString FramePresenterChoice::traceLine() const {
  if (sharedMemory) return QStringLiteral("Frame presenter: shared memory");
  if (reason.isEmpty()) return QStringLiteral("Frame presenter: Qt backing store");
  return QStringLiteral("Frame presenter: Qt backing store (%1)").arg(reason);
}

FramePresenterChoice chooseFramePresenter(const QString& presentVariable, const QString& platformName,
                                          const std::function<QString()>& trySharedMemory) {
  FramePresenterChoice choice;
  // Case and surrounding spaces do not count: " QT " forces the backing store too.
  if (presentVariable.trimmed().compare(QStringLiteral("qt"), Qt::CaseInsensitive) == 0) {
    choice.reason = QStringLiteral("SAVER_PRESENT=qt");
    return choice;
  }
  // Wayland, Windows and the offscreen plugin have no X server to share with.
  if (platformName != QStringLiteral("xcb")) {
    choice.reason = QStringLiteral("not an X11 display: %1").arg(platformName.isEmpty() ? QStringLiteral("none")
                                                                                       : platformName);
    return choice;
  }
  // Calling an empty std::function would throw, so a missing one becomes a reason instead.
  choice.reason = trySharedMemory ? trySharedMemory() : QStringLiteral("no shared-memory presenter");
  choice.sharedMemory = choice.reason.isEmpty();
  return choice;
}

}  // namespace shell
