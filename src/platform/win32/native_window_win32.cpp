#include "native_window.h"

#include <windows.h>

namespace platform {

bool nativeWindowExists(quint64 windowId) {
  return windowId != 0 && IsWindow(reinterpret_cast<HWND>(static_cast<quintptr>(windowId))) != FALSE;
}

}  // namespace platform
