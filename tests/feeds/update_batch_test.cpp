/*
 * Exercises the remembered update slots, the batching of feed commands and the write-behind
 * settings, all against an in-memory settings store. The slot tests place numbered values straight
 * into the store, let the index or the update store read them, then reread the settings to see
 * what was changed. The batch tests drive the applier with a clock that moves only when a command
 * moves it, so batch sizes come out exactly. The last test puts a slow store behind the writer to
 * show that reads do not wait for it and that several flushes merge.
 */
#include "settings_write_behind.h"
#include "update_batch_applier.h"
#include "update_slot_index.h"
#include "update_store.h"

#include "memory_settings_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace {

using feeds::UpdateBatchApplier;
using feeds::UpdateSlotIndex;
using feeds::UpdateStore;
using package::MemorySettingsStore;
using package::SettingsValue;

// Must be the key that an UpdateStore made for "S" works on, since the pruning test writes slots
// here directly and expects that store to find them.
const QString kKey = QStringLiteral("Software\\Vantorix\\S\\Updates");

// Slot n of the store with every value of a download, the address and file given.
void writeSlot(MemorySettingsStore& store, int n, const QString& url, bool active, const QString& fullPath) {
  const QString s = QString::number(n);
  for (const QString& name : UpdateSlotIndex::valueNames()) {
    store.setString(kKey, name + s, name + QLatin1Char('.') + url);
  }
  store.setString(kKey, QStringLiteral("url") + s, url);
  store.setInteger(kKey, QStringLiteral("active") + s, active ? 1 : 0);
  // The parity of the slot number survives a renumbering, which lets a test tell from which slot
  // the value came.
  store.setInteger(kKey, QStringLiteral("labelshadow") + s, n % 2);
  store.setString(kKey, QStringLiteral("fullfname") + s, fullPath);
}

// An absent value reads as a marker text, so a failed comparison prints something readable instead
// of dereferencing an empty optional.
QString text(const MemorySettingsStore& store, const QString& name, int n) {
  const auto v = store.value(kKey, name + QString::number(n));
  return v ? v->text : QStringLiteral("<missing>");
}

TEST(UpdateSlotIndex, FindsTheFirstSlotOfAnAddressInAnyLetterCaseAndEndsAtTheFirstGap) {
  MemorySettingsStore store;
  writeSlot(store, 0, "http://h/A.png", true, "/a");
  writeSlot(store, 1, "http://h/b.png", false, "/b");
  writeSlot(store, 2, "HTTP://H/a.PNG", false, "/a2");  // the same address again
  store.setValue(kKey, "url3", SettingsValue{});         // a broken slot is still a slot
  store.setInteger(kKey, "active3", 1);
  writeSlot(store, 5, "http://h/after-the-gap.png", true, "/c");  // slot 4 is missing

  const UpdateSlotIndex index = UpdateSlotIndex::read(store, kKey);
  EXPECT_EQ(index.size(), 4);
  const struct {
    const char* url;
    int found;
  } cases[] = {{"http://h/a.png", 0}, {"HTTP://H/B.PNG", 1}, {"http://h/c.png", -1},
               {"http://h/after-the-gap.png", -1}, {"", -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(index.find(QString::fromLatin1(c.url)), c.found) << c.url;
    // An unknown address is given the first number past the contiguous run, here 4; a known one
    // keeps its own slot.
    EXPECT_EQ(index.slotFor(QString::fromLatin1(c.url)), c.found >= 0 ? c.found : 4) << c.url;
  }
  const feeds::KnownMedia known = index.knownMedia();
  // Four slots give two addresses: slot 2 repeats slot 0 and slot 3 has no usable address. The
  // flag comes from the first slot of an address, so the inactive slot 2 does not turn slot 0 off.
  EXPECT_EQ(known.urls, QStringList({"http://h/A.png", "http://h/b.png"}));
  EXPECT_EQ(known.active, std::vector<bool>({true, false}));
}

TEST(UpdateSlotIndex, FollowsTheStoresWrites) {
  MemorySettingsStore store;
  QTemporaryDir dir;
  UpdateStore updates(store, "S", dir.path(), {});
  UpdateSlotIndex index = updates.slotIndex();
  EXPECT_EQ(index.size(), 0);
  index.written(0, "http://h/x.png", "/x");
  // The slot is asked for after the previous write is noted: with slot 0 taken, y gets 1, and the
  // next line finds x in slot 0 again, leaving the size at 2.
  index.written(index.slotFor("http://h/y.png"), "http://h/y.png", "/y");
  index.written(index.slotFor("HTTP://h/X.png"), "HTTP://h/X.png", "/0x");  // the same slot again
  EXPECT_EQ(index.size(), 2);
  EXPECT_EQ(index.find("http://h/x.PNG"), 0);
  EXPECT_EQ(index.slot(0).fullPath, QStringLiteral("/0x"));
  // Deactivating keeps the slot in the list and changes only its flag.
  index.deactivated(1);
  EXPECT_EQ(index.knownMedia().active, std::vector<bool>({true, false}));
}

TEST(UpdateSlotIndex, PruningDropsInactiveSlotsWhoseFileIsGoneAndKeepsTheListContiguous) {
  // Each slot: its letter, whether active, whether its file is still there.
  struct SlotCase {
    char name;
    bool active;
    bool file;
  };
  // A slot goes only when it is inactive and its file is gone. In "abc", b stays for its file and
  // c for being active; in the second case a, c and e go, so 5 - 2 = 3 are dropped and b and d
  // become slots 0 and 1.
  const struct {
    const char* what;
    std::vector<SlotCase> given;
    QString kept;  // the letters left, in order
  } cases[] = {
      {"nothing to drop", {{'a', true, true}, {'b', false, true}, {'c', true, false}}, "abc"},
      {"drops in the middle and at the ends",
       {{'a', false, false}, {'b', true, true}, {'c', false, false}, {'d', false, true}, {'e', false, false}},
       "bd"},
      {"all gone", {{'a', false, false}, {'b', false, false}}, ""},
      {"none at all", {}, ""},
  };
  for (const auto& c : cases) {
    MemorySettingsStore store;
    QTemporaryDir dir;
    int n = 0;
    for (const SlotCase& slot : c.given) {
      const QString path = dir.filePath(QString(QLatin1Char(slot.name)) + ".png");
      if (slot.file) {
        // Opening for writing creates an empty file, and its existence is all that counts here.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      }
      writeSlot(store, n++, QStringLiteral("http://h/") + QLatin1Char(slot.name), slot.active, path);
    }
    // Taken after the slots are set up, so that only writes made by the pruning can change the
    // count.
    const size_t writesBefore = store.writes().size();
    UpdateStore updates(store, "S", dir.path(), {});
    const int dropped = updates.pruneGoneSlots();
    EXPECT_EQ(dropped, int(c.given.size()) - c.kept.size()) << c.what;
    if (dropped == 0) {
      EXPECT_EQ(store.writes().size(), writesBefore) << c.what << ": nothing is written when nothing goes";
      EXPECT_EQ(store.flushCount(), 0) << c.what;
    } else {
      EXPECT_EQ(store.flushCount(), 1) << c.what << ": one writing for the whole renumbering";
    }
    // The kept slots, renumbered from 0, carry all their values; nothing is left past the end.
    const UpdateSlotIndex reread = UpdateSlotIndex::read(store, kKey);
    ASSERT_EQ(reread.size(), c.kept.size()) << c.what;
    for (int k = 0; k < c.kept.size(); ++k) {
      const QString url = QStringLiteral("http://h/") + c.kept[k];
      EXPECT_EQ(text(store, "url", k), url) << c.what;
      EXPECT_EQ(text(store, "caption", k), "caption." + url) << c.what;
      // In "bd", b moves from slot 1 to slot 0 and must still have labelshadow 1, where a fresh
      // slot 0 would have 0. The letters within a case must therefore be distinct.
      const int old = int(std::find_if(c.given.begin(), c.given.end(),
                                       [&](const SlotCase& s) { return QLatin1Char(s.name) == c.kept[k]; }) -
                          c.given.begin());
      EXPECT_EQ(store.value(kKey, "labelshadow" + QString::number(k))->integer, old % 2) << c.what;
      // The renumbering has to carry the type along, not turn an integer into text.
      EXPECT_EQ(store.value(kKey, "labelshadow" + QString::number(k))->type, SettingsValue::Type::Integer);
    }
    // Reading ends at the first gap, so values left behind directly after the kept slots would
    // come back as slots.
    for (int k = c.kept.size(); k < int(c.given.size()); ++k) {
      for (const QString& name : UpdateSlotIndex::valueNames()) {
        EXPECT_FALSE(store.value(kKey, name + QString::number(k))) << c.what << ": " << name.toStdString() << k;
      }
    }
    EXPECT_EQ(updates.knownMedia().urls.size(), c.kept.size()) << c.what;
  }
}

TEST(UpdateBatchApplier, BatchesAreBoundByCountAndTimeAndWriteOnceEach) {
  const struct {
    const char* what;
    int commands;
    int64_t costMs;  // the clock's advance per command
    // In order: commands per batch, milliseconds per batch, and least milliseconds between two
    // writings.
    UpdateBatchApplier::Limits limits;
    std::vector<int> batchSizes;
    int flushes;
  } cases[] = {
      {"by count", 10, 0, {4, 1000, 0}, {4, 4, 2}, 3},
      {"by time", 7, 2, {100, 5, 0}, {3, 3, 1}, 3},
      {"one command longer than the budget", 3, 50, {100, 5, 0}, {1, 1, 1}, 3},
      {"writings at most every 10 ms, and the last", 10, 1, {2, 1000, 10}, {2, 2, 2, 2, 2}, 2},
      {"one batch", 5, 1, {64, 6, 0}, {5}, 1},
  };
  // Time is checked after a command, so a batch may overrun: at 2 ms each with a budget of 5, the
  // batch ends at 6 ms after three commands, and a 50 ms command still gets a batch of its own.
  // With the 10 ms interval the first batch writes at 2 ms, those ending at 4, 6 and 8 are held
  // back, and the last writes at 10 because the queue is empty.
  for (const auto& c : cases) {
    int64_t now = 0;
    int flushes = 0;
    std::vector<int> applied;
    std::vector<int> sizes;
    int inBatch = 0;
    UpdateBatchApplier applier([&] { return now; },
                               [&] {
                                 ++flushes;
                                 sizes.push_back(inBatch);
                                 inBatch = 0;
                               },
                               c.limits);
    for (int i = 0; i < c.commands; ++i) {
      // The number is captured by value because the command runs after this loop has ended.
      applier.enqueue([&, i] {
        applied.push_back(i);
        ++inBatch;
        now += c.costMs;
      });
    }
    std::vector<int> batchSizes;
    size_t before = applied.size();
    // The bound turns an applier that never reports the end into a failed test instead of a hang.
    for (int guard = 0; guard < 100; ++guard) {
      const bool more = applier.applyBatch();
      batchSizes.push_back(int(applied.size() - before));
      before = applied.size();
      if (!more) break;
    }
    EXPECT_EQ(batchSizes, c.batchSizes) << c.what;
    EXPECT_EQ(flushes, c.flushes) << c.what;
    EXPECT_EQ(applier.flushes(), c.flushes) << c.what;
    ASSERT_EQ(int(applied.size()), c.commands) << c.what;
    for (int i = 0; i < c.commands; ++i) EXPECT_EQ(applied[size_t(i)], i) << c.what << ": in feed order";
    EXPECT_EQ(applier.waiting(), 0u) << c.what;
    EXPECT_FALSE(applier.applyBatch()) << c.what << ": an empty queue does nothing";
    EXPECT_EQ(applier.flushes(), c.flushes) << c.what;
  }
}

TEST(UpdateBatchApplier, AStopOrTheCloseDropsWhatWaitsAndWritesWhatWasApplied) {
  int64_t now = 0;
  int flushes = 0;
  int applied = 0;
  UpdateBatchApplier applier([&] { return now; }, [&] { ++flushes; }, {100, 1000, 1000});
  for (int i = 0; i < 10; ++i) applier.enqueue([&] { ++applied; });
  // The stop is asked between commands: after the third it answers true, the other seven are
  // dropped, and the three applied are written once.
  EXPECT_FALSE(applier.applyBatch([&] { return applied == 3; }));
  EXPECT_EQ(applied, 3);
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(applier.waiting(), 0u);

  // Closing between batches: the second batch's writing was held back by the interval.
  UpdateBatchApplier closing([&] { return now; }, [&] { ++flushes; }, {2, 1000, 1000});
  for (int i = 0; i < 10; ++i) closing.enqueue([&] { ++applied; });
  EXPECT_TRUE(closing.applyBatch());
  // The clock stands still, so the first batch writes and this one falls within the interval.
  // finish() then writes it and drops the six still waiting; both counters carry on from the first
  // applier, hence 3 + 4 = 7 applied.
  EXPECT_TRUE(closing.applyBatch());
  EXPECT_EQ(flushes, 2);
  closing.finish();
  EXPECT_EQ(flushes, 3);
  EXPECT_EQ(applied, 7);
  EXPECT_EQ(closing.waiting(), 0u);
  closing.finish();
  EXPECT_EQ(flushes, 3) << "nothing more to write";
}

// The writer's own store: the test's memory store, written out slowly.
class SlowStore : public package::SettingsStore {
 public:
  explicit SlowStore(MemorySettingsStore& to) : to_(to) {}
  bool keyExists(const QString& key) const override { return to_.keyExists(key); }
  std::optional<SettingsValue> value(const QString& key, const QString& name) const override {
    return to_.value(key, name);
  }
  void setInteger(const QString& key, const QString& name, int32_t v) override { to_.setInteger(key, name, v); }
  void setString(const QString& key, const QString& name, const QString& v) override { to_.setString(key, name, v); }
  void deleteValue(const QString& key, const QString& name) override { to_.deleteValue(key, name); }
  QStringList subkeys(const QString& key) const override { return to_.subkeys(key); }
  bool flush(QString* error) override {
    // The delay lets the caller get ahead of the writer, which is what makes flushes pile up and
    // merge.
    QThread::msleep(30);
    return to_.flush(error);
  }

 private:
  MemorySettingsStore& to_;
};

TEST(SettingsWriteBehind, ReadsSeeTheWritesAtOnceAndTheWriterCatchesUpInOneWriting) {
  MemorySettingsStore base;
  base.setString(kKey, "url0", "http://h/old.png");
  base.setString(kKey, "caption0", "kept");
  // The target starts as a copy of the base, so any later difference was made by the writer.
  MemorySettingsStore target = base;
  int flushes = 0;
  {
    feeds::SettingsWriteBehind store(base, [&] { return std::make_unique<SlowStore>(target); });
    store.setString(kKey, "url0", "http://h/new.png");
    store.deleteValue(kKey, "caption0");
    store.setInteger("Software\\Vantorix\\S\\\\Updates", "active0", 1);  // the same key, spelt otherwise
    EXPECT_EQ(store.value(kKey, "url0")->text, QStringLiteral("http://h/new.png"));
    // A pending deletion has to hide the value that the base still holds.
    EXPECT_FALSE(store.value(kKey, "caption0"));
    EXPECT_EQ(store.value(kKey, "active0")->integer, 1);
    EXPECT_EQ(base.value(kKey, "url0")->text, QStringLiteral("http://h/old.png")) << "the base is only read";
    for (int i = 0; i < 20; ++i) {
      store.setInteger(kKey, "n", i);
      EXPECT_TRUE(store.flush());
      ++flushes;
    }
    store.setInteger(kKey, "n", 99);  // written by the destructor's hand-over
  }
  // The target is examined only once the block has destroyed the write-behind store, so that the
  // writer is no longer at work on it.
  EXPECT_EQ(target.value(kKey, "url0")->text, QStringLiteral("http://h/new.png"));
  EXPECT_FALSE(target.value(kKey, "caption0"));
  EXPECT_EQ(target.value(kKey, "active0")->integer, 1);
  EXPECT_EQ(target.value(kKey, "n")->integer, 99);
  EXPECT_GE(target.flushCount(), 1);
  EXPECT_LT(target.flushCount(), flushes) << "a writer behind writes once for all that waits";
  EXPECT_EQ(target.writesAtLastFlush(), target.writes().size()) << "the last writes were written out";
}

}  // namespace
