/*
 * Keeps settings in nested maps, from key path to value name to value. Keys pass through
 * splitKeyPath on the way in, so reads and writes of the same segments meet at one map entry. The
 * setters end in setValue, which creates missing keys and logs the write; flush stores nothing, it
 * counts calls and notes how long the log was.
 */
#include "memory_settings_store.h"

namespace package {

QString MemorySettingsStore::normalise(const QString& key) {
  return splitKeyPath(key).join(QLatin1Char('\\'));
}

bool MemorySettingsStore::keyExists(const QString& key) const {
  const QString path = normalise(key);
  // The empty path is the root, which exists even when the map holds no entry for it.
  return path.isEmpty() || keys_.count(path) > 0;
}

std::optional<SettingsValue> MemorySettingsStore::value(const QString& key, const QString& name) const {
  const auto k = keys_.find(normalise(key));
  if (k == keys_.end()) return std::nullopt;
  const auto v = k->second.find(name);
  if (v == k->second.end()) return std::nullopt;
  return v->second;
}

void MemorySettingsStore::createKey(const QString& key) {
  const QStringList segments = splitKeyPath(key);
  QString path;
  for (const QString& segment : segments) {
    if (!path.isEmpty()) path += QLatin1Char('\\');
    path += segment;
    // Segments A, B and C add "A", "A\B" and "A\B\C"; operator[] leaves the values of a key that
    // is already there.
    keys_[path];
  }
}

void MemorySettingsStore::setValue(const QString& key, const QString& name, const SettingsValue& value) {
  // The assignment below would add just the deepest key; keyExists and subkeys need the parents as
  // entries too.
  createKey(key);
  const QString path = normalise(key);
  keys_[path][name] = value;
  writes_.push_back({path, name});
}

void MemorySettingsStore::setInteger(const QString& key, const QString& name, int32_t value) {
  setValue(key, name, SettingsValue::fromInteger(value));
}

void MemorySettingsStore::setString(const QString& key, const QString& name, const QString& value) {
  setValue(key, name, SettingsValue::fromString(value));
}

void MemorySettingsStore::deleteValue(const QString& key, const QString& name) {
  const auto k = keys_.find(normalise(key));
  // The key itself stays, and the deletion is not logged in writes_.
  if (k != keys_.end()) k->second.erase(name);
}

QStringList MemorySettingsStore::subkeys(const QString& key) const {
  const QString path = normalise(key);
  // The trailing separator keeps "AB" from passing as a child of "A".
  const QString prefix = path.isEmpty() ? QString() : path + QLatin1Char('\\');
  QStringList children;
  for (const auto& [candidate, values] : keys_) {
    // The size test drops the root's own entry, present once a value was written to the empty key.
    if (!candidate.startsWith(prefix) || candidate.size() == prefix.size()) continue;
    const QString rest = candidate.mid(prefix.size());
    if (!rest.contains(QLatin1Char('\\'))) children << rest;
  }
  return children;
}

bool MemorySettingsStore::flush(QString* error) {
  // Failed flushes count too, but leave writesAtLastFlush_ as it was.
  ++flushCount_;
  if (!flushError_.isEmpty()) {
    if (error) *error = flushError_;
    return false;
  }
  writesAtLastFlush_ = writes_.size();
  return true;
}

}  // namespace package
