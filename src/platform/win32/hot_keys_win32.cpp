/*
 * Claims the Print Screen combinations in kSaverHotKeys for one window and gives them back by the
 * same window and ids. A combination that cannot be registered is left out of the returned count,
 * and the others are still tried.
 */
#include "hot_keys.h"

#include <windows.h>

namespace platform {

int RegisterSaverHotKeys(quintptr nativeWindow) {
  const HWND window = reinterpret_cast<HWND>(nativeWindow);
  int registered = 0;
  for (const SaverHotKey& key : kSaverHotKeys) {
    const UINT modifiers = key.ctrlAlt ? (MOD_CONTROL | MOD_ALT) : 0;
    if (RegisterHotKey(window, key.id, modifiers, VK_SNAPSHOT)) ++registered;
  }
  return registered;
}

void UnregisterSaverHotKeys(quintptr nativeWindow) {
  const HWND window = reinterpret_cast<HWND>(nativeWindow);
  for (const SaverHotKey& key : kSaverHotKeys) UnregisterHotKey(window, key.id);
}

}  // namespace platform
