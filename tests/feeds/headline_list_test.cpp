/*
 * Merges small batches into HeadlineList and reads back the order and the cycling. The
 * constructor's flag picks the order: true interleaves feeds by item position, false sorts by
 * date. GetNextItem then walks the merged list, which may grow between calls.
 */
#include "headline_list.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using feeds::HeadlineList;
using feeds::TRssItem;
using feeds::TRssItems;

// Titles are name plus index, so feed("A", 0, {0, 300, 0}) gives A0, A1 and A2, of which A1 alone
// is dated.
TRssItems feed(const char* name, int feedIndex, std::initializer_list<int64_t> dates) {
  TRssItems batch;
  int i = 0;
  for (const int64_t date : dates) {
    TRssItem item;
    item.Title = QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i);
    item.FeedIndex = feedIndex;
    item.ItemIndex = i++;
    item.PubDate = date;
    batch.push_back(item);
  }
  return batch;
}

QStringList titles(const HeadlineList& list) {
  QStringList out;
  for (const TRssItem& item : list.Items()) out << item.Title;
  return out;
}

TEST(HeadlineList, PositionModeInterleavesTheFeeds) {
  HeadlineList list(true);
  list.merge(feed("A", 0, {0, 0, 0}));
  list.merge(feed("B", 1, {0, 0, 0}));
  EXPECT_EQ(titles(list), QStringList({"A0", "B0", "A1", "B1", "A2", "B2"}));
}

// The dated items come first as 500, 300, 100 (B2, A1, B0); the undated ones follow in the order
// they were merged.
TEST(HeadlineList, DateModeKeepsNewestFirstAndUndatedLastInArrivalOrder) {
  HeadlineList list(false);
  list.merge(feed("A", 0, {0, 300, 0}));
  list.merge(feed("B", 1, {100, 0, 500}));
  EXPECT_EQ(titles(list), QStringList({"B2", "A1", "B0", "A0", "A2", "B1"}));
}

TEST(HeadlineList, CyclesThroughTheHeadlines) {
  HeadlineList list(true);
  TRssItem item;
  // An empty list yields false instead of an item.
  EXPECT_FALSE(list.GetNextItem(item));
  list.merge(feed("H", 0, {0, 0, 0}));
  QStringList shown;
  for (int slide = 0; slide < 5; ++slide) {
    ASSERT_TRUE(list.GetNextItem(item));
    shown << item.Title;
  }
  EXPECT_EQ(shown, QStringList({"H0", "H1", "H2", "H0", "H1"}));
}

TEST(HeadlineList, LaterBatchesAreShownWhenTheScanReachesThem) {
  HeadlineList list(true);
  list.merge(feed("A", 0, {0, 0}));
  TRssItem item;
  ASSERT_TRUE(list.GetNextItem(item));  // A0
  // B0 lands between the shown A0 and the unshown A1, so the scan meets it next.
  list.merge(feed("B", 1, {0, 0}));     // A0 B0 A1 B1
  QStringList shown;
  for (int i = 0; i < 3; ++i) {
    list.GetNextItem(item);
    shown << item.Title;
  }
  EXPECT_EQ(shown, QStringList({"B0", "A1", "B1"}));
}

}  // namespace
