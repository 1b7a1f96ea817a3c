/*
 * Calls back once when a given native window is destroyed, by watching the messages that pass
 * through the application's event loop. The watch owns the filter, and the filter is installed for
 * exactly the watch's lifetime, provided an application object exists.
 */
#include "native_window_watch.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

#include <windows.h>

namespace platform {

class NativeWindowWatch::Filter : public QAbstractNativeEventFilter {
 public:
  Filter(quint64 windowId, std::function<void()> onDestroyed)
      : windowId_(windowId), onDestroyed_(std::move(onDestroyed)) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (fired_ || eventType != QByteArrayLiteral("windows_generic_MSG") || message == nullptr) return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_DESTROY || reinterpret_cast<quint64>(msg->hwnd) != windowId_) return false;
    // Set before the callback runs, so a further WM_DESTROY arriving during it cannot report the
    // window twice.
    fired_ = true;
    if (onDestroyed_) onDestroyed_();
    // False lets the message continue to its window; the filter only observes.
    return false;
  }

 private:
  quint64 windowId_;
  std::function<void()> onDestroyed_;
  bool fired_ = false;
};

NativeWindowWatch::NativeWindowWatch(quint64 windowId, std::function<void()> onDestroyed)
    : filter_(std::make_unique<Filter>(windowId, std::move(onDestroyed))) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(filter_.get());
}

NativeWindowWatch::~NativeWindowWatch() {
  // The application holds just a plain pointer, so the filter is taken out before filter_ frees
  // it.
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(filter_.get());
}

}  // namespace platform
