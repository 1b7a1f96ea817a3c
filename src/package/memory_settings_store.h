#pragma once

#include "settings_store.h"

#include <map>
#include <vector>

namespace package {

// A settings store in memory, for tests. Keys behave as in the registry: a
// key exists once something was written to it or below it, and stays when
// its values are deleted. Every write is logged, so tests can check order.
class MemorySettingsStore : public SettingsStore {
 public:
  struct Write {
    QString key;  // normalised: segments joined by '\\'
    QString name;
  };

  bool keyExists(const QString& key) const override;
  std::optional<SettingsValue> value(const QString& key, const QString& name) const override;
  void setInteger(const QString& key, const QString& name, int32_t value) override;
  void setString(const QString& key, const QString& name, const QString& value) override;
  void deleteValue(const QString& key, const QString& name) override;
  QStringList subkeys(const QString& key) const override;
  bool flush(QString* error = nullptr) override;

  // Test helpers: any value (Other included), an empty key, a failing flush.
  void setValue(const QString& key, const QString& name, const SettingsValue& value);
  void createKey(const QString& key);
  void failFlushWith(const QString& reason) { flushError_ = reason; }

  const std::vector<Write>& writes() const { return writes_; }
  int flushCount() const { return flushCount_; }
  // How many writes had happened at the last successful flush.
  size_t writesAtLastFlush() const { return writesAtLastFlush_; }

 private:
  static QString normalise(const QString& key);

  std::map<QString, std::map<QString, SettingsValue>> keys_;
  std::vector<Write> writes_;
  QString flushError_;
  int flushCount_ = 0;
  size_t writesAtLastFlush_ = 0;
};

}  // namespace package
