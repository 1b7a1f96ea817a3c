/*
 * Saves and loads a saver's own playlist in an in-memory settings store. Entries are values named
 * item0, item1 and so on under one key, and loading stops at the first missing number. One loader
 * keeps empty entries for the music, the other drops them for the editor.
 */
#include "custom_playlist.h"

#include "memory_settings_store.h"

#include <gtest/gtest.h>

using package::MemorySettingsStore;
using package::SettingsValue;
using sound::CustomPlaylist;

namespace {
const QString kSaver = QStringLiteral("Holiday");
}

// Saving two entries writes item0 and item1 and deletes item2. The old item3 and item4 remain, but
// the gap hides them from both loaders.
TEST(CustomPlaylist, SavingTwoOverFiveDeletesOnlyTheValueAfterThem) {
  MemorySettingsStore store;
  const QString key = CustomPlaylist::key(kSaver);
  EXPECT_TRUE(key.endsWith(QStringLiteral("\\Holiday\\PlayList")));
  ASSERT_TRUE(CustomPlaylist::SaveCustomPlayList(
      store, kSaver, {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3", "/m/d.mp3", "/m/e.mp3"}));
  ASSERT_TRUE(CustomPlaylist::SaveCustomPlayList(store, kSaver, {"/m/x.wav", "/m/y.mid"}));

  EXPECT_EQ(store.value(key, "item0")->text, "/m/x.wav");
  EXPECT_EQ(store.value(key, "item1")->text, "/m/y.mid");
  EXPECT_FALSE(store.value(key, "item2"));
  EXPECT_EQ(store.value(key, "item3")->text, "/m/d.mp3");
  EXPECT_EQ(store.value(key, "item4")->text, "/m/e.mp3");
  EXPECT_EQ(CustomPlaylist::LoadCustomPlayListNoWindow(store, kSaver), (QStringList{"/m/x.wav", "/m/y.mid"}));
  EXPECT_EQ(CustomPlaylist::LoadCustomPlayList(store, kSaver), (QStringList{"/m/x.wav", "/m/y.mid"}));
}

TEST(CustomPlaylist, EmptyValuesStayForTheMusicAndAreLeftOutOfTheEditor) {
  MemorySettingsStore store;
  const QString key = CustomPlaylist::key(kSaver);
  store.setString(key, "item0", "/m/a.mp3");
  store.setString(key, "item1", "");
  // A value that is not a string loads as an empty entry and does not end the list; the missing
  // item4 does, so item5 is not reached.
  store.setValue(key, "item2", SettingsValue::fromInteger(5));
  store.setString(key, "item3", "/m/d.mp3");
  store.setString(key, "item5", "/m/after-the-gap.mp3");
  EXPECT_EQ(CustomPlaylist::LoadCustomPlayListNoWindow(store, kSaver), (QStringList{"/m/a.mp3", "", "", "/m/d.mp3"}));
  EXPECT_EQ(CustomPlaylist::LoadCustomPlayList(store, kSaver), (QStringList{"/m/a.mp3", "/m/d.mp3"}));
}

TEST(CustomPlaylist, SavingAnEmptyListDeletesItemZero) {
  MemorySettingsStore store;
  ASSERT_TRUE(CustomPlaylist::SaveCustomPlayList(store, kSaver, {"/m/a.mp3", "/m/b.mp3"}));
  // Deleting item0 is enough to empty the list, whatever follows it.
  ASSERT_TRUE(CustomPlaylist::SaveCustomPlayList(store, kSaver, {}));
  EXPECT_TRUE(CustomPlaylist::LoadCustomPlayListNoWindow(store, kSaver).isEmpty());
  // A store that cannot flush must make the save return false.
  store.failFlushWith("read-only");
  EXPECT_FALSE(CustomPlaylist::SaveCustomPlayList(store, kSaver, {"/m/a.mp3"}));
}
