// Feeds arbitrary text to the settings file reader as the per-user INI file,
// then reads it the ways the runtime and the configuration box do: every
// value of the saver's key, its downloaded items, and the key listing.
#include "memory_settings_store.h"
#include "qsettings_store.h"
#include "saver_package.h"
#include "user_settings.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace package;

namespace {

const QString& scratchFile() {
  static QTemporaryDir dir;
  static const QString file = dir.filePath(QStringLiteral("settings.ini"));
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    QFile file(scratchFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  const QSettingsStore store(QSettingsStore::Backend::TaggedFile, scratchFile());
  // The name the seeds use, and one with characters that need escaping.
  for (const QString& saver : {QStringLiteral("Seed"), QStringLiteral("a/b%c\\d")}) {
    UserSettings settings;
    (void)readUserSettings(store, saver, settings);
    SaverPackage package;
    (void)readDownloadedItems(store, saver, [](const QString&) { return false; }, package);
  }
  for (const QString& key : store.subkeys(QString())) (void)store.subkeys(key);
  return 0;
}
