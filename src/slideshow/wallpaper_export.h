#pragma once

#include "command_runner.h"
#include "desktop_wallpaper.h"
#include "saver_package.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace slideshow {

// F2's export: the shown item's own picture as stored (never the composed
// frame with its background, label or mask) becomes a Windows bitmap of the
// picture's own size in the one wallpaper file, and the desktop is told.
class WallpaperExport {
 public:
  using Trace = std::function<void(const QString&)>;

  struct Places {
    QString tempDir;        // private, ending with a separator: the temporary copy "SSWIMG" + Ext
    QString wallpaperFile;  // overwritten on every export
  };

  WallpaperExport(const package::SaverPackage& package, Places places, platform::CommandRunner& runner, Trace trace);

  // Only the global size mode counts: "Stretch" 1 stretches, every other
  // mode (and any item's own SizeMode) centres.
  static platform::WallpaperStyle styleFor(int32_t globalStretch);

  // Exports item `index` (−1, a movie item or a missing item do nothing).
  // A picture that cannot be read or decoded ends the export before the
  // desktop is touched. True when the file was written and the desktop told.
  bool exportItem(int index, int32_t globalStretch);

  // The file part alone: true when the wallpaper file holds the item's picture.
  bool writeWallpaperFile(int index);

 private:
  void say(const QString& line) const;

  const package::SaverPackage& package_;
  Places places_;
  platform::CommandRunner& runner_;
  Trace trace_;
};

}  // namespace slideshow
