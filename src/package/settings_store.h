#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace package {

// One stored value. Integer is a 32-bit number (a REG_DWORD in the registry;
// Booleans are such numbers, non-zero = true); String is text (REG_SZ).
// Other is any kind this system never writes (binary, multi-string, 64-bit,
// an untagged line in the settings file): readers treat it as the wrong type.
struct SettingsValue {
  enum class Type { Integer, String, Other };
  Type type = Type::Other;
  int32_t integer = 0;
  QString text;

  static SettingsValue fromInteger(int32_t value) { return {Type::Integer, value, {}}; }
  static SettingsValue fromString(const QString& value) { return {Type::String, 0, value}; }
};

// The per-user key-value store of the savers: keys hold typed values and
// subkeys, like the registry below HKEY_CURRENT_USER.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // key: a path below the user's root with '\\' separators, e.g.
  // "Software\\Vantorix\\My Saver\\Updates". Empty segments are ignored.
  virtual bool keyExists(const QString& key) const = 0;
  virtual std::optional<SettingsValue> value(const QString& key, const QString& name) const = 0;
  // Writing creates the key (and its parents) when missing.
  virtual void setInteger(const QString& key, const QString& name, int32_t value) = 0;
  virtual void setString(const QString& key, const QString& name, const QString& value) = 0;
  virtual void deleteValue(const QString& key, const QString& name) = 0;
  virtual QStringList subkeys(const QString& key) const = 0;
  // Makes the writes so far permanent; false (with a one-line reason) when
  // the store could not be written.
  virtual bool flush(QString* error = nullptr) = 0;
};

// The key of one saver: "Software\\Vantorix\\" + the saver name as one key
// segment. The name comes from the package, so it never selects another key:
// '\\', '/' and control characters (NUL included) become '_', a name made
// only of dots (".", "..") has its dots replaced by '_', an empty name
// becomes "_", and names are cut to 255 characters (the registry's limit).
QString saverKeyPath(const QString& saverName);
// The same rule for one segment.
QString safeKeySegment(const QString& name);

// The segments of a key path, empty ones dropped.
QStringList splitKeyPath(const QString& key);

}  // namespace package
