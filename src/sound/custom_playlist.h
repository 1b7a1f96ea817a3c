#pragma once

#include "settings_store.h"

#include <QString>
#include <QStringList>

namespace sound {

// The user's own playlist in the settings store: the subkey "\PlayList" of
// the saver's key, string values "item0", "item1", ... in play order; the
// list ends at the first missing number.
class CustomPlaylist {
 public:
  static QString key(const QString& saverName);

  // Every entry up to the first gap; an empty (or non-string) value stays as
  // an empty entry, which the music treats as a missing file.
  static QStringList LoadCustomPlayListNoWindow(const package::SettingsStore& store, const QString& saverName);
  // The same entries without the empty ones, as the playlist editor lists them.
  static QStringList LoadCustomPlayList(const package::SettingsStore& store, const QString& saverName);
  // Writes "item0" ... "item"(n-1) and deletes "item"n only; values further
  // on stay but are never read past the gap. Flushes; false when the store
  // could not be written.
  static bool SaveCustomPlayList(package::SettingsStore& store, const QString& saverName, const QStringList& files);
};

}  // namespace sound
