#pragma once

#include "settings_store.h"

#include <memory>

class QSettings;

namespace package {

// The real settings store, through QSettings.
//
// Registry: the Windows registry below a root such as "HKEY_CURRENT_USER";
// QSettings keeps the types itself (int <-> REG_DWORD, QString <-> REG_SZ).
// A key segment holding '/' or a value name holding '/' or '\\' cannot be
// expressed there and is refused.
//
// TaggedFile: an INI file. The file format forgets types, so each value is
// written with its type in front: "int:<decimal>" or "str:<text>". Anything
// else read from the file is SettingsValue::Type::Other. Key segments and
// value names are escaped ('%', '/', '\\' become %25, %2F, %5C) so that no
// name can reach another key. A location that exists but is not a regular
// file (a FIFO, a device, a folder) is never opened: the store then reads
// nothing and its flush fails. A failed flush names what is in the way in one
// line: a location that is not a regular file, a folder on the way that is
// no folder or cannot be written, or a read-only file.
class QSettingsStore : public SettingsStore {
 public:
  enum class Backend { Registry, TaggedFile };

  QSettingsStore(Backend backend, const QString& location);
  ~QSettingsStore() override;

  bool keyExists(const QString& key) const override;
  std::optional<SettingsValue> value(const QString& key, const QString& name) const override;
  void setInteger(const QString& key, const QString& name, int32_t value) override;
  void setString(const QString& key, const QString& name, const QString& value) override;
  void deleteValue(const QString& key, const QString& name) override;
  QStringList subkeys(const QString& key) const override;
  bool flush(QString* error = nullptr) override;

  QString location() const { return location_; }

 private:
  std::optional<QString> groupPath(const QString& key) const;
  std::optional<QString> valuePath(const QString& key, const QString& name) const;
  void refuse(const QString& key, const QString& name);

  Backend backend_;
  QString location_;
  std::unique_ptr<QSettings> settings_;  // null when there is no place to store
  QString refused_;                      // a write that could not be expressed, reported by flush
  bool dirty_ = false;                   // written since the last flush
  bool notAFile_ = false;                // the location is there but is no regular file
};

// The per-user settings file used where there is no registry.
// Empty when the system names no configuration folder.
QString userSettingsFilePath();

// The current user's store: the registry on Windows, the settings file elsewhere.
std::unique_ptr<SettingsStore> openUserSettingsStore();

}  // namespace package
