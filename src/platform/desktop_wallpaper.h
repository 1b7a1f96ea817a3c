#pragma once

#include "command_runner.h"

#include <QString>

#include <functional>

namespace platform {

// How the desktop lays the wallpaper out.
enum class WallpaperStyle { Centred, Stretched };

// The one wallpaper file the export overwrites every time: on Windows
// "Screen Saver Wallpaper.bmp" in the Windows folder; elsewhere the same name
// in the user's data folder "Vantorix", in a subfolder named by the saver (made
// safe: it never leaves that folder). The folders are created. Empty when
// there is no such folder.
QString wallpaperFilePath(const QString& saverName);

// Tells the running desktop to show `file` as its wallpaper. Commands go
// through `runner`; `trace` hears what was done or why nothing was. False
// when the desktop was not (or not fully) told.
bool applyDesktopWallpaper(const QString& file, WallpaperStyle style, CommandRunner& runner,
                           const std::function<void(const QString&)>& trace);

}  // namespace platform
