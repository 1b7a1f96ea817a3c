/*
 * Mirrors in memory the numbered slots a settings key holds, so that an address is found without
 * reading the store. read() fills slots_, and first_ maps an address to the lowest slot that has
 * it. Slot numbers run from 0 without gaps, and read(), written() and prune() depend on that.
 * written() and deactivated() change only the mirror, while prune() changes the store as well.
 */
#include "update_slot_index.h"

#include "update_store.h"

namespace feeds {

using package::SettingsValue;

// Each name is followed by the slot number, as in "url3". prune() moves and deletes exactly these,
// so a value missing from the list would stay behind under its old number.
const QStringList& UpdateSlotIndex::valueNames() {
  static const QStringList names = {
      QStringLiteral("url"),          QStringLiteral("active"),          QStringLiteral("caption"),
      QStringLiteral("labelposition"), QStringLiteral("fontcolor"),      QStringLiteral("labelx"),
      QStringLiteral("labely"),       QStringLiteral("labelbg"),         QStringLiteral("labeltransparent"),
      QStringLiteral("labelantialiased"), QStringLiteral("labelshadow"), QStringLiteral("fontname"),
      QStringLiteral("fontsize"),     QStringLiteral("fontitalic"),      QStringLiteral("fontbold"),
      QStringLiteral("imagesize"),    QStringLiteral("imagepos"),        QStringLiteral("fname"),
      QStringLiteral("fullfname")};
  return names;
}

UpdateSlotIndex UpdateSlotIndex::read(const package::SettingsStore& store, const QString& key) {
  UpdateSlotIndex index;
  for (int n = 0;; ++n) {
    const QString s = QString::number(n);
    const auto url = store.value(key, QStringLiteral("url") + s);
    // The first number without url or active ends the list: with url0, active0 and url1 but no
    // active1, one slot is read and the next new one gets number 1.
    if (!url) break;
    const auto active = store.value(key, QStringLiteral("active") + s);
    if (!active) break;
    Slot slot;
    // A url of another type still takes its place, so that later slots keep their numbers, but it
    // gets no lookup entry.
    slot.urlIsText = url->type == SettingsValue::Type::String;
    if (slot.urlIsText) slot.url = url->text;
    slot.active = active->type == SettingsValue::Type::Integer && active->integer != 0;
    const auto file = store.value(key, QStringLiteral("fullfname") + s);
    if (file && file->type == SettingsValue::Type::String) slot.fullPath = file->text;
    index.slots_.push_back(std::move(slot));
  }
  index.rebuildLookup();
  return index;
}

void UpdateSlotIndex::rebuildLookup() {
  first_.clear();
  first_.reserve(qsizetype(slots_.size()));
  // From the end, so that the first slot of an address wins.
  for (int n = size() - 1; n >= 0; --n) {
    if (slots_[size_t(n)].urlIsText) first_[lookupKey(slots_[size_t(n)].url)] = n;
  }
}

int UpdateSlotIndex::find(const QString& url) const { return first_.value(lookupKey(url), -1); }

// An unknown address gets size(), the number written() takes as an append.
int UpdateSlotIndex::slotFor(const QString& url) const {
  const int n = find(url);
  return n >= 0 ? n : size();
}

void UpdateSlotIndex::written(int n, const QString& url, const QString& fullPath) {
  // A number past size() would leave a gap, so it is ignored.
  if (n < 0 || n > size()) return;
  const bool added = n == size();
  if (added) slots_.emplace_back();
  Slot& slot = slots_[size_t(n)];
  const bool sameAddress = !added && slot.urlIsText && lookupKey(slot.url) == lookupKey(url);
  slot.url = url;
  slot.urlIsText = true;
  slot.active = true;
  slot.fullPath = fullPath;
  if (added) {
    const QString k = lookupKey(url);
    if (!first_.contains(k)) first_.insert(k, n);
  } else if (!sameAddress) {
    // The old address may still stand in a later slot. If slots 0 and 2 hold A and slot 0 now gets
    // B, A has to lead to 2.
    rebuildLookup();
  }
}

void UpdateSlotIndex::deactivated(int n) {
  if (n >= 0 && n < size()) slots_[size_t(n)].active = false;
}

KnownMedia UpdateSlotIndex::knownMedia() const {
  KnownMedia known;
  for (int n = 0; n < size(); ++n) {
    const Slot& slot = slots_[size_t(n)];
    if (!slot.urlIsText || find(slot.url) != n) continue;  // a broken slot, or an address seen before
    known.urls << slot.url;
    known.active.push_back(slot.active);
  }
  return known;
}

// Drops inactive slots whose file is gone and closes the gaps. With slot 1 of 0 to 3 dropped, from
// is {0, 2, 3}: 2 moves to 1, 3 to 2, and number 3 is deleted. The store is not flushed here.
int UpdateSlotIndex::prune(package::SettingsStore& store, const QString& key,
                           const std::function<bool(const QString&)>& fileExists) {
  std::vector<Slot> kept;
  kept.reserve(slots_.size());
  std::vector<int> from;  // the old number of each kept slot
  for (int n = 0; n < size(); ++n) {
    const Slot& slot = slots_[size_t(n)];
    if (!slot.active && (slot.fullPath.isEmpty() || !fileExists || !fileExists(slot.fullPath))) continue;
    kept.push_back(slot);
    from.push_back(n);
  }
  const int dropped = size() - static_cast<int>(kept.size());
  if (dropped == 0) return 0;

  // Going upwards matters: a slot moves only to a lower number, so no source is overwritten before
  // it is copied.
  for (int to = 0; to < static_cast<int>(from.size()); ++to) {
    if (from[size_t(to)] == to) continue;
    const QString src = QString::number(from[size_t(to)]);
    const QString dst = QString::number(to);
    for (const QString& name : valueNames()) {
      const auto v = store.value(key, name + src);
      if (!v) {
        // Otherwise the value of the slot that had this number before would show up in the moved
        // one.
        store.deleteValue(key, name + dst);
      } else if (v->type == SettingsValue::Type::Integer) {
        store.setInteger(key, name + dst, v->integer);
      } else {
        store.setString(key, name + dst, v->text);
      }
    }
  }
  // size() is still the old count here, as slots_ is replaced only afterwards.
  for (int n = static_cast<int>(kept.size()); n < size(); ++n) {
    const QString s = QString::number(n);
    for (const QString& name : valueNames()) store.deleteValue(key, name + s);
  }
  slots_ = std::move(kept);
  rebuildLookup();
  return dropped;
}

}  // namespace feeds
