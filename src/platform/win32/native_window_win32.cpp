/*
 * Answers whether a native window still exists and how large its client area is, without frame or
 * title bar. A zero id or a vanished window gives an invalid QSize.
 */
#include "native_window.h"

#include <windows.h>

namespace platform {

bool nativeWindowExists(quint64 windowId) {
  return windowId != 0 && IsWindow(reinterpret_cast<HWND>(static_cast<quintptr>(windowId))) != FALSE;
}

QSize nativeWindowSize(quint64 windowId) {
  RECT client = {};
  if (!nativeWindowExists(windowId) ||
      !GetClientRect(reinterpret_cast<HWND>(static_cast<quintptr>(windowId)), &client)) {
    return {};
  }
  return QSize(client.right - client.left, client.bottom - client.top);
}

}  // namespace platform
