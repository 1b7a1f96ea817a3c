#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace platform {

// Calls `onDestroyed` once when the native window `windowId` is destroyed by
// someone else. The preview's window lives inside the host dialog's window;
// when the dialog goes, the system destroys ours with it, and the preview
// must then end. Watches through the application's native event stream, so a
// QCoreApplication must exist; the callback runs on the user-interface thread.
class NativeWindowWatch {
 public:
  NativeWindowWatch(quint64 windowId, std::function<void()> onDestroyed);
  ~NativeWindowWatch();

  NativeWindowWatch(const NativeWindowWatch&) = delete;
  NativeWindowWatch& operator=(const NativeWindowWatch&) = delete;

  class Filter;

 private:
  std::unique_ptr<Filter> filter_;
};

}  // namespace platform
