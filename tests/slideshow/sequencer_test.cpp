/*
 * Checks which item the Sequencer picks for each display order, with and without an intro item. A
 * test first calls chooseFirst, then reads next() for the item to load and calls ChooseNextCounter
 * to move on; stepBack redirects the choice that is already pending. The random source is seeded
 * with fixed numbers, so every run sees the same picks.
 */
#include "sequencer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace slideshow;

namespace {

// Plain integers, because the constructor takes the order as a number and the tests also pass
// values outside 0 to 2.
constexpr int kSequential = 0;
constexpr int kRandom = 1;
constexpr int kShuffle = 2;

// The items in the order the show loads them: the first choice, then one
// ChooseNextCounter per slide.
std::vector<int> shownItems(Sequencer& sequencer, int count) {
  // next() is read before the counter moves, so the first entry is the choice made by chooseFirst.
  // On return the sequencer is already one choice beyond the last entry.
  std::vector<int> shown;
  sequencer.chooseFirst();
  for (int i = 0; i < count; ++i) {
    shown.push_back(sequencer.next());
    sequencer.ChooseNextCounter();
  }
  return shown;
}

// Joins the items as "0,1,2,", so that a failed comparison shows both whole sequences.
std::string text(const std::vector<int>& items) {
  std::string result;
  for (int item : items) result += std::to_string(item) + ",";
  return result;
}

}  // namespace

TEST(Sequencer, OrdersOfTheShow) {
  // With an intro, item 0 comes once and the cycle then runs over the others: 3 items give 0, 1,
  // 2, 1, 2. The random and shuffle rows use only counts that leave a single possible result, so
  // they hold for any seed.
  const struct {
    const char* what;
    int items, order;
    bool intro;
    std::vector<int> expected;
  } cases[] = {
      {"sequential", 3, kSequential, false, {0, 1, 2, 0, 1, 2, 0}},
      {"sequential, intro shown once", 3, kSequential, true, {0, 1, 2, 1, 2, 1, 2}},
      {"one item", 1, kSequential, false, {0, 0, 0}},
      {"one item, intro", 1, kSequential, true, {0, 0, 0}},
      {"two items, intro", 2, kSequential, true, {0, 1, 1, 1}},
      {"two items, intro, random: the other item again", 2, kRandom, true, {0, 1, 1, 1, 1}},
      {"two items, intro, shuffle", 2, kShuffle, true, {0, 1, 1, 1, 1}},
      {"order 7 plays sequential", 3, 7, false, {0, 1, 2, 0, 1}},
      {"order 7 with intro leaves item 0", 3, 7, true, {0, 1, 2, 1, 2}},
      {"order -1 plays sequential", 2, -1, true, {0, 1, 1}},
      {"random, one item", 1, kRandom, false, {0, 0, 0}},
      {"shuffle, one item", 1, kShuffle, false, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    platform::Random random(7);
    Sequencer sequencer(random, c.items, c.order, c.intro);
    // The expected list also sets how many slides are drawn, so rows may differ in length.
    EXPECT_EQ(text(shownItems(sequencer, static_cast<int>(c.expected.size()))), text(c.expected)) << c.what;
  }
}

TEST(Sequencer, UnknownOrderIsReplacedAndSaysSo) {
  platform::Random random(1);
  // The values just outside the valid range, -1 and 3, are tested along with two that lie further
  // off.
  for (int order : {-1, 3, 7, 1000}) {
    Sequencer sequencer(random, 3, order, false);
    EXPECT_TRUE(sequencer.orderReplaced()) << order;
    EXPECT_EQ(sequencer.order(), DisplayOrder::Sequential) << order;
  }
  for (int order : {kSequential, kRandom, kShuffle}) {
    EXPECT_FALSE(Sequencer(random, 3, order, false).orderReplaced()) << order;
  }
}

TEST(Sequencer, NoItemsChoosesNothing) {
  // With no items every call must still be harmless: the choice stays at -1 through a step
  // forwards and a step back, and no permutation is built, even for shuffle.
  for (int order : {kSequential, kRandom, kShuffle, 7}) {
    for (bool intro : {false, true}) {
      platform::Random random(3);
      Sequencer sequencer(random, 0, order, intro);
      EXPECT_EQ(sequencer.chooseFirst(), -1);
      sequencer.ChooseNextCounter();
      sequencer.stepBack();
      EXPECT_EQ(sequencer.next(), -1) << order << intro;
      EXPECT_TRUE(sequencer.permutation().empty());
    }
  }
}

// Back while an item is on screen: the show loaded `onScreen` and chose the
// following item; Back asks for the one before `onScreen`.
TEST(Sequencer, BackInSequentialOrder) {
  // The wrap-around depends on the intro: with 3 items, going back from 0 gives 2, but with an
  // intro going back from 1 gives 2, because item 0 is left out of the cycle.
  const struct {
    const char* what;
    int items;
    bool intro;
    int onScreen, expected, thenForwards;
  } cases[] = {
      {"2 shown brings 1", 3, false, 2, 1, 2},
      {"1 shown brings 0", 3, false, 1, 0, 1},
      {"0 shown wraps to the last", 3, false, 0, 2, 0},
      {"intro: 1 shown brings 2, the intro is skipped", 3, true, 1, 2, 1},
      {"intro: 2 shown brings 1", 3, true, 2, 1, 2},
      {"one item", 1, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    platform::Random random(5);
    Sequencer sequencer(random, c.items, kSequential, c.intro);
    sequencer.chooseFirst();
    // Skip the first slide: the intro and the first item may be alike.
    sequencer.ChooseNextCounter();
    while (sequencer.current() != c.onScreen) sequencer.ChooseNextCounter();
    // At this point current() is the item on screen and next() the one after it; stepBack replaces
    // the latter. With 2 on screen, next() changes from 0 to 1.
    sequencer.stepBack();
    EXPECT_EQ(sequencer.next(), c.expected) << c.what;
    // The request is used up by stepBack itself, otherwise the following ChooseNextCounter would
    // go backwards again.
    EXPECT_FALSE(sequencer.backFlag()) << c.what;
    sequencer.ChooseNextCounter();  // the item after the one Back brought: forwards again
    EXPECT_EQ(sequencer.next(), c.thenForwards) << c.what;
  }
}

// Random orders keep no way back to the previous item, so Back only has to bring some valid item
// other than the one on screen.
TEST(Sequencer, BackInRandomOrdersChoosesAsUsual) {
  for (int order : {kRandom, kShuffle}) {
    platform::Random random(11);
    Sequencer sequencer(random, 4, order, false);
    sequencer.chooseFirst();
    sequencer.ChooseNextCounter();
    const int onScreen = sequencer.current();
    sequencer.stepBack();
    EXPECT_FALSE(sequencer.backFlag());
    EXPECT_NE(sequencer.next(), onScreen) << order;
    EXPECT_GE(sequencer.next(), 0);
    EXPECT_LT(sequencer.next(), 4);
  }
}

TEST(Sequencer, RandomNeverRepeatsTheShownItem) {
  // Two items with an intro are left out: only item 1 remains after the intro, so it has to
  // repeat.
  const struct {
    int items;
    bool intro;
  } cases[] = {{2, false}, {3, false}, {5, false}, {3, true}, {5, true}};
  for (const auto& c : cases) {
    for (uint32_t seed : {1u, 2u, 99u}) {
      platform::Random random(seed);
      Sequencer sequencer(random, c.items, kRandom, c.intro);
      const std::vector<int> shown = shownItems(sequencer, 300);
      // Counts how often each item came, to catch an order that avoids repeats but starves an
      // item.
      std::vector<int> counts(static_cast<size_t>(c.items), 0);
      for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_GE(shown[i], 0);
        ASSERT_LT(shown[i], c.items);
        ++counts[static_cast<size_t>(shown[i])];
        if (i > 0) {
          ASSERT_NE(shown[i], shown[i - 1]) << "items " << c.items << " seed " << seed << " at " << i;
        }
        if (c.intro && i > 0) {
          ASSERT_NE(shown[i], 0) << "the intro comes back at " << i;
        }
      }
      // Every item that may come does come, and often.
      for (int item = c.intro ? 1 : 0; item < c.items; ++item) {
        // The bar is a third of an even share: for 5 items 300 / 5 / 3 = 20, so each must come at
        // least 21 times. With an intro, item 0 is exempt since it comes once.
        EXPECT_GT(counts[static_cast<size_t>(item)], 300 / c.items / 3) << "item " << item << " seed " << seed;
      }
    }
  }
}

TEST(Sequencer, ShuffleRepeatsOneFixedOrder) {
  for (bool intro : {false, true}) {
    for (uint32_t seed : {1u, 4u, 1234u}) {
      platform::Random random(seed);
      Sequencer sequencer(random, 4, kShuffle, intro);
      // Draws 16 slides. Dropping the intro at the front, or one slide at the end, leaves 15 in
      // both cases: five rounds of 3 or three rounds of 4 and a part of the next.
      std::vector<int> shown = shownItems(sequencer, 1 + 3 * 5);
      if (intro) {
        EXPECT_EQ(shown.front(), 0);
        shown.erase(shown.begin());
      } else {
        shown.pop_back();
      }
      const size_t round = intro ? 3 : 4;
      std::vector<int> first(shown.begin(), shown.begin() + static_cast<long>(round));
      // Sorting a copy shows that the first round holds each item once, while `first` keeps the
      // order needed for the comparison below.
      std::vector<int> sorted = first;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(text(sorted), intro ? "1,2,3," : "0,1,2,3,") << "seed " << seed;
      // Each later slide must match the same place in the first round; with rounds of 4, slide 7
      // is compared with first[3].
      for (size_t i = round; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], first[i % round]) << "seed " << seed << " intro " << intro << " at " << i;
      }
    }
  }
}

TEST(Sequencer, ShuffleBuildsANewOrderWhenTheItemCountChanges) {
  platform::Random random(8);
  Sequencer sequencer(random, 3, kShuffle, false);
  // Plays the 3-item order past its first round, so that a permutation exists before the count
  // changes.
  shownItems(sequencer, 4);
  sequencer.setItemCount(5);
  std::set<int> seen;
  // The new order must take effect with the very next choice, and five choices must then give five
  // different items.
  for (int i = 0; i < 5; ++i) {
    sequencer.ChooseNextCounter();
    EXPECT_EQ(sequencer.permutation().size(), 5u);
    seen.insert(sequencer.next());
  }
  EXPECT_EQ(seen.size(), 5u);
}

// The user's effect set is emptied when item changes need no transition.
TEST(Sequencer, EffectSetIsEmptiedForOneItemOrIntroWithOneOther) {
  const struct {
    const char* what;
    int items, order;
    bool intro;
    // With an intro and one other item, the change from 0 to 1 still needs a transition, so the
    // set is kept for the first two choices. From the third on, item 1 follows itself and the set
    // is empty. Two items without an intro keep alternating and so keep their effects.
    std::vector<bool> emptiedAfterChoice;  // after chooseFirst, then after each further choice
  } cases[] = {
      {"no items", 0, kSequential, false, {true, true}},
      {"one item", 1, kSequential, false, {true, true}},
      {"one item, random", 1, kRandom, false, {true, true}},
      {"two items", 2, kSequential, false, {false, false, false, false}},
      {"two items, random", 2, kRandom, false, {false, false, false, false}},
      {"intro + one: emptied once the second item was loaded", 2, kSequential, true, {false, false, true, true}},
      {"intro + one, random", 2, kRandom, true, {false, false, true, true}},
      {"intro + one, shuffle", 2, kShuffle, true, {false, false, true, true}},
      {"intro + two", 3, kSequential, true, {false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    platform::Random random(2);
    Sequencer sequencer(random, c.items, c.order, c.intro);
    sequencer.chooseFirst();
    // Entry 0 is checked straight after chooseFirst, before the counter has moved.
    for (size_t i = 0; i < c.emptiedAfterChoice.size(); ++i) {
      if (i > 0) sequencer.ChooseNextCounter();
      EXPECT_EQ(sequencer.effectSetEmptied(), c.emptiedAfterChoice[i]) << c.what << " choice " << i;
    }
  }
}
