#pragma once

#include "settings_store.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace feeds {

struct KnownMedia;

// What the updates key remembers, read once: the slots in order (up to the
// first n without "url"n or "active"n) and, by address ignoring letter case,
// the first slot of each address. The store keeps it in step with its own
// writes, so no command scans the settings.
class UpdateSlotIndex {
 public:
  struct Slot {
    QString url;           // empty when "url"n is not text
    bool urlIsText = false;
    bool active = false;   // "active"n is a non-zero number
    QString fullPath;      // "fullfname"n
  };

  // The values that make up slot n, each name followed by n.
  static const QStringList& valueNames();

  static UpdateSlotIndex read(const package::SettingsStore& store, const QString& key);

  int size() const { return static_cast<int>(slots_.size()); }
  const Slot& slot(int n) const { return slots_[size_t(n)]; }
  // The first slot whose address equals `url` ignoring letter case; −1 when none.
  int find(const QString& url) const;
  // The address's slot, else the first free one.
  int slotFor(const QString& url) const;
  // Slot n (at most size()) was written for `url`: active, with its file.
  void written(int n, const QString& url, const QString& fullPath);
  void deactivated(int n);

  // The remembered addresses in slot order, each once, with their flags.
  KnownMedia knownMedia() const;

  // Drops the slots that are inactive and whose file is gone; the later
  // slots move down so the list stays contiguous, and the values past its
  // new end are deleted. Nothing is written when nothing is dropped. A value
  // of a kind this system never writes moves as empty text, so the list
  // does not end early. Returns how many slots were dropped.
  int prune(package::SettingsStore& store, const QString& key, const std::function<bool(const QString&)>& fileExists);

 private:
  static QString lookupKey(const QString& url) { return url.toCaseFolded(); }
  void rebuildLookup();

  std::vector<Slot> slots_;
  QHash<QString, int> first_;
};

}  // namespace feeds
