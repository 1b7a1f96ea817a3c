/*
 * Watches the application's native events for the destruction of one X11 window and runs a
 * callback the first time it is seen. The constructor installs the filter and the destructor takes
 * it out. The filter consumes no event, so Qt still handles the notice itself.
 */
#include "native_window_watch.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

#include <xcb/xcb.h>

namespace platform {

// X11 through Qt's xcb connection: the window's own destroy notice arrives
// because Qt selects structure events on every window it creates.
class NativeWindowWatch::Filter : public QAbstractNativeEventFilter {
 public:
  Filter(quint64 windowId, std::function<void()> onDestroyed)
      : windowId_(windowId), onDestroyed_(std::move(onDestroyed)) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (fired_ || eventType != QByteArrayLiteral("xcb_generic_event_t") || message == nullptr) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; without the mask 0x91 would not match
    // DestroyNotify, 0x11.
    if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (destroyed->window != windowId_) return false;
    // Set before the call, so that events handled inside the callback cannot run it again.
    fired_ = true;
    if (onDestroyed_) onDestroyed_();
    return false;
  }

 private:
  quint64 windowId_;
  std::function<void()> onDestroyed_;
  bool fired_ = false;
};

NativeWindowWatch::NativeWindowWatch(quint64 windowId, std::function<void()> onDestroyed)
    : filter_(std::make_unique<Filter>(windowId, std::move(onDestroyed))) {
  // The application only borrows the pointer; filter_ keeps ownership.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(filter_.get());
}

NativeWindowWatch::~NativeWindowWatch() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(filter_.get());
}

}  // namespace platform
