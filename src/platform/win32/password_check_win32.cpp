/*
 * Asks the system's own password dialog to confirm the user when the desktop settings turn the
 * password on; with the setting off the answer is true at once. The library with the dialog is
 * loaded for a single call and released afterwards.
 */
#include "password_check.h"

#include <windows.h>

namespace platform {
namespace {

// "ScreenSaveUsePassword" under the user's desktop settings: a number, or the
// number written as text by older control panels.
bool passwordInUse() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  DWORD type = 0;
  BYTE data[64] = {};
  // One character is held back from the zeroed buffer, so text stored without a terminating null
  // still ends before _wtoi reads it.
  DWORD size = sizeof(data) - sizeof(wchar_t);
  const LONG status = RegQueryValueExW(key, L"ScreenSaveUsePassword", nullptr, &type, data, &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return false;
  if (type == REG_DWORD && size >= sizeof(DWORD)) {
    DWORD value = 0;
    memcpy(&value, data, sizeof(value));
    return value != 0;
  }
  if (type == REG_SZ) return _wtoi(reinterpret_cast<const wchar_t*>(data)) != 0;
  return false;
}

}  // namespace

bool VerifyPassword() {
  // Taken before any other work, so the dialog's parent is the window that was in front when the
  // check began.
  const HWND foreground = GetForegroundWindow();
  if (!passwordInUse()) return true;
  wchar_t path[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  // The appended name has 13 characters, and the terminating null makes 14.
  if (length == 0 || length + 14 >= MAX_PATH) return true;
  wcscat_s(path, L"\\PASSWORD.CPL");
  HMODULE library = LoadLibraryW(path);
  if (library == nullptr) return true;
  using VerifyFunction = BOOL(WINAPI*)(HWND);
  auto verify = reinterpret_cast<VerifyFunction>(GetProcAddress(library, "VerifyScreenSavePwd"));
  const bool answer = verify == nullptr || verify(foreground) != FALSE;
  FreeLibrary(library);
  return answer;
}

}  // namespace platform
