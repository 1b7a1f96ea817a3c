#pragma once

#include "command_runner.h"
#include "desktop_wallpaper.h"

#include <QString>

#include <functional>

namespace platform {

// The desktops of Linux whose wallpaper the export knows how to set.
enum class LinuxDesktop { Unknown, Gnome, Cinnamon, Mate, Budgie, Plasma, Xfce };

// From XDG_CURRENT_DESKTOP: a colon-separated list, the first known name wins
// ("ubuntu:GNOME" is GNOME, "X-Cinnamon" is Cinnamon), any letter case.
LinuxDesktop linuxDesktopFromXdg(const QString& xdgCurrentDesktop);

// Sets the wallpaper of `desktop` with its own tools: gsettings for GNOME,
// Cinnamon, MATE and Budgie, the Plasma shell's scripting interface over
// D-Bus, xfconf-query for each monitor and workspace of XFCE. An unknown
// desktop is only traced. Keys that only newer versions have (GNOME's dark
// picture) may fail without failing the whole.
bool setLinuxWallpaper(LinuxDesktop desktop, const QString& file, WallpaperStyle style, CommandRunner& runner,
                       const std::function<void(const QString&)>& trace);

// A saver name as one folder name: separators and the characters no file
// system takes become "_", and "", "." and ".." become "_".
QString safeFolderName(const QString& name);

}  // namespace platform
