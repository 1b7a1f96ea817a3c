/*
 * Keeps a playlist as numbered values under one settings key. Loading counts up from item0 until a
 * value is absent; saving writes the same numbering and then removes the value just past the new
 * end, so that the next load stops there.
 */
#include "custom_playlist.h"

namespace sound {
namespace {

QString itemName(int n) { return QStringLiteral("item%1").arg(n); }

}  // namespace

QString CustomPlaylist::key(const QString& saverName) {
  return package::saverKeyPath(saverName) + QStringLiteral("\\PlayList");
}

QStringList CustomPlaylist::LoadCustomPlayListNoWindow(const package::SettingsStore& store, const QString& saverName) {
  QStringList list;
  const QString where = key(saverName);
  for (int n = 0;; ++n) {
    const std::optional<package::SettingsValue> value = store.value(where, itemName(n));
    if (!value) break;
    list.append(value->type == package::SettingsValue::Type::String ? value->text : QString());
  }
  return list;
}

QStringList CustomPlaylist::LoadCustomPlayList(const package::SettingsStore& store, const QString& saverName) {
  QStringList list = LoadCustomPlayListNoWindow(store, saverName);
  list.removeAll(QString());
  return list;
}

bool CustomPlaylist::SaveCustomPlayList(package::SettingsStore& store, const QString& saverName,
                                        const QStringList& files) {
  const QString where = key(saverName);
  for (int n = 0; n < files.size(); ++n) store.setString(where, itemName(n), files[n]);
  // Saving two files over a stored list of five removes item2, so a later load returns two entries
  // although item3 and item4 are still in the store.
  if (store.value(where, itemName(static_cast<int>(files.size())))) {
    store.deleteValue(where, itemName(static_cast<int>(files.size())));
  }
  return store.flush();
}

}  // namespace sound
