#include "random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

TEST(RandomTest, SameSeedGivesSameSequenceOnEveryPlatform) {
  // The engine is fully specified: the first value for seed 5489 is fixed by
  // the standard, so a replayed seed reproduces a run anywhere.
  platform::Random standard(5489);
  EXPECT_EQ(standard.nextU32(), 3499211612u);

  platform::Random a(42);
  platform::Random b(7);
  b.seed(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.between(-3, 250), b.between(-3, 250));
}

struct RangeCase {
  int low;
  int high;
};

class RandomRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RandomRangeTest, BetweenStaysInsideAndReachesBothEnds) {
  const RangeCase c = GetParam();
  platform::Random random(1234);
  std::set<int> seen;
  for (int i = 0; i < 4000; ++i) {
    const int v = random.between(c.low, c.high);
    ASSERT_GE(v, c.low);
    ASSERT_LE(v, c.high);
    seen.insert(v);
  }
  const long long span = static_cast<long long>(c.high) - c.low + 1;
  if (span <= 256) {
    EXPECT_EQ(static_cast<long long>(seen.size()), span) << "every value of a small range is drawn";
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomRangeTest,
                         ::testing::Values(RangeCase{0, 0}, RangeCase{1, 8}, RangeCase{0, 255}, RangeCase{-5, 5},
                                           RangeCase{INT_MIN, INT_MAX}, RangeCase{INT_MAX - 2, INT_MAX},
                                           RangeCase{INT_MIN, INT_MIN + 3}));

TEST(RandomTest, DegenerateRequestsGiveTheLowEnd) {
  platform::Random random(9);
  EXPECT_EQ(random.below(0), 0);
  EXPECT_EQ(random.below(-4), 0);
  EXPECT_EQ(random.below(1), 0);
  EXPECT_EQ(random.between(7, 3), 7);
}

TEST(RandomTest, BelowIsFairOverASmallRange) {
  // A biased reduction (plain modulo of a value range that is not a multiple
  // of n) would not show at this size; this guards gross mistakes such as an
  // off-by-one that never draws n - 1.
  platform::Random random(2024);
  std::vector<int> counts(3, 0);
  for (int i = 0; i < 30000; ++i) ++counts[static_cast<size_t>(random.below(3))];
  for (int count : counts) {
    EXPECT_GT(count, 9500);
    EXPECT_LT(count, 10500);
  }
}

TEST(RandomTest, UnitIsInsideTheHalfOpenInterval) {
  platform::Random random(3);
  double lowest = 1.0;
  double highest = 0.0;
  for (int i = 0; i < 10000; ++i) {
    const double u = random.unit();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    lowest = std::min(lowest, u);
    highest = std::max(highest, u);
  }
  EXPECT_LT(lowest, 0.01);
  EXPECT_GT(highest, 0.99);
}

}  // namespace
