/*
 * Checks the order of tracks that MusicPlaylist gives, without any sound. order() collects the
 * index from start() and then those from next() until a negative one marks the end. Shuffled runs
 * are sorted one pass at a time before comparing, since their order depends on the seed.
 */
#include "music_playlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using sound::MusicPlaylist;

namespace {

// The indices played: the first, then one per successful end, until the
// music stops or `limit` tracks have played.
std::vector<int> order(MusicPlaylist& playlist, size_t limit) {
  std::vector<int> played;
  // The limit is tested after the call, so at the limit the playlist is already one step past the
  // last index recorded.
  for (int index = playlist.start(); index >= 0 && played.size() < limit; index = playlist.next()) {
    played.push_back(index);
  }
  return played;
}

}  // namespace

TEST(MusicPlaylist, PlaysInOrderWithAndWithoutRepeat) {
  const struct {
    int count;
    bool loop;
    std::vector<int> expected;
  } cases[] = {
      {3, false, {0, 1, 2}},
      {3, true, {0, 1, 2, 0, 1}},
      {1, true, {0, 0, 0}},
      {1, false, {0}},
      {0, true, {}},
  };
  for (const auto& c : cases) {
    platform::Random random(1);
    MusicPlaylist playlist(c.count, false, c.loop, random);
    // A repeating list does not end, so the limit is the expected length; otherwise three spare
    // plays would show a list that runs on, as 6 allowed for 3 expected.
    EXPECT_EQ(order(playlist, c.expected.size() + (c.loop ? 0 : 3)), c.expected) << c.count << " " << c.loop;
  }
}

TEST(MusicPlaylist, ShuffleWithoutRepeatPlaysEachTrackOnceThenStops) {
  for (uint32_t seed = 0; seed < 20; ++seed) {
    platform::Random random(seed);
    MusicPlaylist playlist(3, true, false, random);
    std::vector<int> played = order(playlist, 10);
    ASSERT_EQ(played.size(), 3u) << seed;
    std::sort(played.begin(), played.end());
    EXPECT_EQ(played, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(playlist.ShuffleDone());
    EXPECT_EQ(playlist.next(), -1) << "a finished shuffle stays finished";
  }
}

TEST(MusicPlaylist, ShuffleWithRepeatPlaysEveryPassAsANewPermutation) {
  platform::Random random(7);
  MusicPlaylist playlist(3, true, true, random);
  const std::vector<int> played = order(playlist, 30);
  ASSERT_EQ(played.size(), 30u);
  std::set<std::vector<int>> permutations;
  for (size_t pass = 0; pass < 10; ++pass) {
    // Pass 2, for example, covers positions 6 to 8 of played.
    std::vector<int> one(played.begin() + long(pass * 3), played.begin() + long(pass * 3 + 3));
    permutations.insert(one);
    std::sort(one.begin(), one.end());
    EXPECT_EQ(one, (std::vector<int>{0, 1, 2})) << "pass " << pass;
  }
  EXPECT_GT(permutations.size(), 1u) << "each pass is shuffled anew";
  EXPECT_FALSE(playlist.ShuffleDone());
}

TEST(MusicPlaylist, OneRandomDrawsUniformlyAndLeavesShortListsAlone) {
  platform::Random random(3);
  EXPECT_EQ(MusicPlaylist::oneRandom(1, random), -1);
  EXPECT_EQ(MusicPlaylist::oneRandom(0, random), -1);
  std::set<int> drawn;
  for (int i = 0; i < 200; ++i) {
    const int r = MusicPlaylist::oneRandom(5, random);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 5);
    drawn.insert(r);
  }
  // With 200 uniform draws, the chance of missing one of five values is about 5 * 0.8^200, or
  // 2e-19.
  EXPECT_EQ(drawn.size(), 5u);
}
