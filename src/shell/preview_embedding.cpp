/*
 * Places a widget inside a host's native window and reports when the widget's own native window is
 * gone.
 */
#include "preview_embedding.h"

#include "native_window.h"

#include <QMetaObject>
#include <QWindow>

namespace shell {

bool embedPreview(QWidget& widget, quint64 parentHandle, QSize size) {
  if (!platform::nativeWindowExists(parentHandle)) return false;
  QWindow* host = QWindow::fromWinId(static_cast<WId>(parentHandle));
  if (host == nullptr) return false;
  widget.setAttribute(Qt::WA_NativeWindow);
  widget.setAttribute(Qt::WA_TransparentForMouseEvents);
  widget.setFocusPolicy(Qt::NoFocus);
  widget.winId();  // creates the native window
  // windowHandle() can be null until the native window exists, so this has to follow winId().
  QWindow* own = widget.windowHandle();
  if (own == nullptr) return false;
  own->setParent(host);
  own->setFlag(Qt::WindowDoesNotAcceptFocus);
  widget.setGeometry(0, 0, size.width(), size.height());
  widget.show();
  return true;
}

// The watch keeps a reference to `widget`, so the widget must outlive it.
std::unique_ptr<platform::NativeWindowWatch> watchHostWindow(QWidget& widget, std::function<void()> ended) {
  return std::make_unique<platform::NativeWindowWatch>(static_cast<quint64>(widget.winId()),
                                                       [&widget, ended = std::move(ended)] {
                                                         // Queued, so `ended` runs from the event loop and
                                                         // not inside the watch's callback; Qt discards the
                                                         // pending call if the widget is destroyed first.
                                                         QMetaObject::invokeMethod(&widget, ended, Qt::QueuedConnection);
                                                       });
}

}  // namespace shell
