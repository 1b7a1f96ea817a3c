/*
 * Supplies the Linux side of the wallpaper export: one function creates the picture's folder and
 * names the file, the other reads the desktop from the environment and hands over to
 * setLinuxWallpaper.
 */
#include "desktop_wallpaper.h"
#include "linux_wallpaper.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

QString wallpaperFilePath(const QString& saverName) {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty()) return {};
  const QString folder = data + QStringLiteral("/Vantorix/") + safeFolderName(saverName);
  // mkpath also succeeds when the folder already exists, so repeated exports get the same path.
  if (!QDir().mkpath(folder)) return {};
  return folder + QStringLiteral("/Screen Saver Wallpaper.bmp");
}

bool applyDesktopWallpaper(const QString& file, WallpaperStyle style, CommandRunner& runner,
                           const std::function<void(const QString&)>& trace) {
  const LinuxDesktop desktop = linuxDesktopFromXdg(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
  return setLinuxWallpaper(desktop, file, style, runner, trace);
}

}  // namespace platform
