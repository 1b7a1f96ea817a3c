#include "window_presenter.h"

namespace platform {

// Windows paints through Qt's backing store.
std::shared_ptr<WindowPresenter> createSharedMemoryPresenter(QString& reason) {
  reason = QStringLiteral("not an X11 display");
  return nullptr;
}

}  // namespace platform
