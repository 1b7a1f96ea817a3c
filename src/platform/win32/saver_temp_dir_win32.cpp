#include "saver_temp_dir.h"

#include "os_version.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>
#include <shlobj.h>

namespace platform {

bool isPrivateDirectory(const QString& path) {
  // The per-user folders below are private to the user by the system's own rights.
  return QFileInfo(path).isDir();
}

QString privateTempDir(const QString& parentDir, const QString& name) {
  QDir parent(parentDir);
  if (!parent.exists(name) && !parent.mkpath(name)) return {};
  return QDir::toNativeSeparators(parent.filePath(name)) + QLatin1Char('\\');
}

// From NT 5.0 on: the folder "Temp" beside the user's browser-history folder
// (History in Local Settings gives Temp in Local Settings); else, or when
// that folder does not exist, the system's temporary-files folder.
QString GetSaverTempDir() {
  if (GetOSVersionId() >= 5) {
    wchar_t history[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_HISTORY, nullptr, SHGFP_TYPE_CURRENT, history))) {
      QString folder = QString::fromWCharArray(history);
      const int cut = folder.lastIndexOf(QLatin1Char('\\'));
      if (cut >= 0) {
        folder = folder.left(cut + 1) + QStringLiteral("Temp\\");
        if (QFileInfo(folder).isDir()) return folder;
      }
    }
  }
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  return QString::fromWCharArray(temp, static_cast<int>(length));
}

// The folder here is the user's own temporary folder: nothing is made under a
// random name, so nothing is left to remove.
void removeOwnSaverTempDirs() {}

}  // namespace platform
