/*
 * Moves the saver's data between SaverData and the places it is kept, holding no state of its own:
 * each access to the settings opens a store and drops it again on return. Reading only gathers the
 * surroundings and leaves the decoding to ReadData.
 */
#include "saver_data_store.h"

#include "qsettings_store.h"
#include "saver_temp_dir.h"
#include "settings_store.h"
#include "user_settings.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace shell {

bool SaverDataStore::read(const Request& request, platform::Random& random, SaverData& data, const Log& log) {
  std::unique_ptr<package::SettingsStore> store = package::openUserSettingsStore();
  ReadDataEnvironment environment;
  environment.executablePath = request.executablePath;
  environment.bannerOption = request.bannerOption;
  environment.isPresentation = request.isPresentation;
  environment.monitorCount = request.monitorCount;
  environment.store = store.get();
  environment.random = &random;
  // A directory of that name counts as absent, since isFile() is true for files alone.
  environment.fileExists = [](const QString& path) { return QFileInfo(path).isFile(); };
  if (!ReadData(environment, data)) {
    log(QStringLiteral("ReadData failed: ") + data.failure);
    return false;
  }
  if (!data.downloadNote.isEmpty()) log(QStringLiteral("Downloaded items: ") + data.downloadNote);
  return true;
}

void SaverDataStore::writeSettings(const SaverData& data) {
  if (std::unique_ptr<package::SettingsStore> store = package::openUserSettingsStore()) {
    package::writeUserSettings(*store, data.package.text(package::kSaverNameText), data.settings);
  }
}

void SaverDataStore::deleteDataFile() {
  const QString dir = platform::GetSaverTempDir();
  // The name is appended without a separator, so `dir` has to end in one. With an empty `dir` the
  // bare name would mean a file in the current directory.
  if (!dir.isEmpty()) QFile::remove(dir + QStringLiteral("SSDATA.DAT"));
}

}  // namespace shell
