/*
 * Names the bitmap file for the exported wallpaper and makes a given file the desktop background.
 * The path lies in the Windows directory, while the settings go to the current user's registry
 * key, followed by one system call that announces the change.
 */
#include "desktop_wallpaper.h"

#include <windows.h>

#include <string>

namespace platform {

QString wallpaperFilePath(const QString& /*saverName*/) {
  wchar_t folder[MAX_PATH + 1] = {};
  const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
  // When the buffer is too small the call returns the size it needs, so a length above MAX_PATH
  // means no usable path was written.
  if (length == 0 || length > MAX_PATH) return {};
  QString path = QString::fromWCharArray(folder, static_cast<int>(length));
  while (path.endsWith(QLatin1Char('\\'))) path.chop(1);
  return path + QStringLiteral("\\Screen Saver Wallpaper.bmp");
}

namespace {

bool writeDesktopValue(HKEY key, const wchar_t* name, const QString& value) {
  const std::wstring text = value.toStdWString();
  // A REG_SZ size is counted in bytes and includes the terminating null: "0" is stored as (1 + 1)
  // * 2 = 4 bytes.
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace

// The five values under "Control Panel\Desktop", then the system is asked to
// apply them and tell every window.
bool applyDesktopWallpaper(const QString& file, WallpaperStyle style, CommandRunner& /*runner*/,
                           const std::function<void(const QString&)>& trace) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    if (trace) trace(QStringLiteral("Wallpaper: the desktop settings cannot be opened"));
    return false;
  }
  bool ok = writeDesktopValue(key, L"Wallpaper", file);
  // The write stands before "&& ok" so that it still runs after an earlier one failed; the result
  // is true only when every step succeeded.
  ok = writeDesktopValue(key, L"TileWallpaper", QStringLiteral("0")) && ok;
  ok = writeDesktopValue(key, L"WallpaperStyle",
                         style == WallpaperStyle::Stretched ? QStringLiteral("2") : QStringLiteral("0")) && ok;
  ok = writeDesktopValue(key, L"WallpaperOriginX", QStringLiteral("0")) && ok;
  ok = writeDesktopValue(key, L"WallpaperOriginY", QStringLiteral("0")) && ok;
  RegCloseKey(key);
  // This call carries no path of its own, so it has to follow the registry writes.
  ok = SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, nullptr, SPIF_SENDCHANGE) && ok;
  return ok;
}

}  // namespace platform
