/*
 * Takes a package item's stored bytes to a bitmap file and then to the desktop. exportItem first
 * has writeWallpaperFile produce the file and calls the platform only if that succeeded. The bytes
 * must first survive a trial write to the temporary folder; then a stored bitmap is copied as it
 * is, while other pictures are decoded, flattened and saved as BMP. Each failure returns false,
 * and those after the item checks also leave a line in the trace.
 */
#include "wallpaper_export.h"

#include "frame_composer.h"
#include "picture_decoder.h"
#include "slide_loader.h"

#include <QFile>
#include <QPainter>
#include <QSaveFile>

namespace slideshow {

namespace {

// The item's extension as part of a file name: only a dot and letters or
// digits, so a damaged record never names a path outside the folder.
QByteArray safeExtension(const QByteArray& ext) {
  // ".jpg" passes unchanged; ".", "jpg" and ".a/b" all become ".dat".
  if (ext.size() < 2 || ext[0] != '.') return QByteArrayLiteral(".dat");
  for (qsizetype i = 1; i < ext.size(); ++i) {
    const char c = ext[i];
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain) return QByteArrayLiteral(".dat");
  }
  return ext;
}

// QSaveFile collects the bytes in a temporary file and replaces the target only on commit, so a
// failed write leaves an earlier file at this path as it was.
bool writeWhole(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace

// The package and the runner are held by reference, so both must outlive this object.
WallpaperExport::WallpaperExport(const package::SaverPackage& package, Places places,
                                 platform::CommandRunner& runner, Trace trace)
    : package_(package), places_(std::move(places)), runner_(runner), trace_(std::move(trace)) {}

platform::WallpaperStyle WallpaperExport::styleFor(int32_t globalStretch) {
  return globalStretch == 1 ? platform::WallpaperStyle::Stretched : platform::WallpaperStyle::Centred;
}

void WallpaperExport::say(const QString& line) const {
  if (trace_) trace_(line);
}

bool WallpaperExport::writeWallpaperFile(int index) {
  // The range is checked before the cast to size_t below, where −1 would turn into a huge index.
  if (index < 0 || index >= static_cast<int>(package_.items.size())) return false;
  const QByteArray ext = package_.items[static_cast<size_t>(index)].Ext;
  if (SlideLoader::isMovieItem(ext)) return false;
  if (places_.wallpaperFile.isEmpty()) {
    say(QStringLiteral("Wallpaper: there is no folder for the wallpaper file"));
    return false;
  }
  QString error;
  const std::optional<QByteArray> bytes = FrameComposer::itemBytes(package_, index, &error);
  if (!bytes) {
    say(QStringLiteral("Wallpaper: ") + error);
    return false;
  }
  // The stored bytes pass through the temporary copy, which is always removed.
  const QString tempCopy = places_.tempDir + QStringLiteral("SSWIMG") + QString::fromLatin1(safeExtension(ext));
  // Nothing reads this copy back, as the steps below use the bytes in memory, but a failed write
  // still ends the export. An empty tempDir counts as a failure too.
  const bool copied = !places_.tempDir.isEmpty() && writeWhole(tempCopy, *bytes);
  QFile::remove(tempCopy);
  if (!copied) {
    say(QStringLiteral("Wallpaper: the temporary copy cannot be written"));
    return false;
  }

  if (pictureKindForExtension(ext) == PictureKind::Bmp) {
    // A bitmap is copied byte for byte, once it is known to be one.
    if (!peekPictureSize(*bytes, ext)) {
      say(QStringLiteral("Wallpaper: the picture of item %1 cannot be read").arg(index));
      return false;
    }
    if (!writeWhole(places_.wallpaperFile, *bytes)) {
      say(QStringLiteral("Wallpaper: \"%1\" cannot be written").arg(places_.wallpaperFile));
      return false;
    }
    return true;
  }
  const std::optional<DecodedPicture> picture = decodePicture(*bytes, ext, QSize(), 0);
  if (!picture || picture->image.isNull()) {
    say(QStringLiteral("Wallpaper: the picture of item %1 cannot be decoded").arg(index));
    return false;
  }
  // A bitmap has no alpha: transparent parts become black, as on a new bitmap.
  QImage bitmap(picture->image.size(), QImage::Format_RGB32);
  // A new QImage starts with uninitialised pixels, so the fill must come before the painter blends
  // onto it.
  bitmap.fill(Qt::black);
  {
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, picture->image);
  }
  QSaveFile file(places_.wallpaperFile);
  // The order matters: commit is reached only after the whole bitmap was saved, and without it the
  // previous wallpaper file stays.
  if (!file.open(QIODevice::WriteOnly) || !bitmap.save(&file, "BMP") || !file.commit()) {
    say(QStringLiteral("Wallpaper: \"%1\" cannot be written").arg(places_.wallpaperFile));
    return false;
  }
  return true;
}

bool WallpaperExport::exportItem(int index, int32_t globalStretch) {
  if (!writeWallpaperFile(index)) return false;
  return platform::applyDesktopWallpaper(places_.wallpaperFile, styleFor(globalStretch), runner_, trace_);
}

}  // namespace slideshow
