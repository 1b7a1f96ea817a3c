/*
 * Checks the effect table through its lookups: names, families and variants, the duration of each
 * speed, and random choice from a set of effect numbers. Effects count from 1, and numbers just
 * outside the range must give an empty name or a null entry. The tests share no state and can run
 * in any order.
 */
#include "effect_table.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace trans {
namespace {

TEST(EffectTable, NamesFollowTheCheckListOrder) {
  const std::pair<int, const char*> cases[] = {
      {1, "Slide From Up Left"},          {22, "Blinds Slide Left"},   {23, "Unfold From Left"},
      {65, "Line Drop From Right"},       {83, "Clock"},               {85, "Chaos Star"},
      {20, "Sliding Columns From Up & Bottom"}, {115, "Crossfade"},   {120, "Fade Unfold From Bottom"},
  };
  for (const auto& [number, name] : cases) EXPECT_EQ(effectName(number), QString::fromLatin1(name)) << number;
  EXPECT_TRUE(effectName(0).isEmpty());
  EXPECT_TRUE(effectName(121).isEmpty());
  // The set merges equal names, so reaching 120 proves that no two effects share one.
  std::set<QString> distinct;
  for (int i = 1; i <= kEffectCount; ++i) distinct.insert(effectName(i));
  EXPECT_EQ(distinct.size(), 120u);
}

TEST(EffectTable, FamiliesAndVariants) {
  struct Case {
    int effect;
    const char* family;
    int variant;
  };
  // Variants restart in each family: Wipes begin at effect 23, so effect 64 is variant 64 - 22 =
  // 42.
  const Case cases[] = {
      {1, "Slides", 1},      {22, "Slides", 22},     {23, "Wipes", 1},         {64, "Wipes", 42},
      {65, "LineDrop", 1},   {68, "LineDrop", 4},    {69, "BoxOut", 0},        {70, "BoxIn", 0},
      {71, "Ellipses", 1},   {95, "Shapes", 19},     {100, "RandomReveal", 5}, {102, "Spiral", 2},
      {114, "Zooms", 12},    {116, "Fade", 2},       {120, "FadeUnfold", 4},
  };
  for (const Case& c : cases) {
    const EffectEntry* entry = effectEntry(c.effect);
    ASSERT_NE(entry, nullptr) << c.effect;
    EXPECT_STREQ(entry->family, c.family) << c.effect;
    EXPECT_EQ(entry->variant, c.variant) << c.effect;
  }
  for (int outside : {0, 121, -1}) EXPECT_EQ(effectEntry(outside), nullptr) << outside;
}

TEST(EffectTable, RowsAreNumberedInOrderAndFamiliesAreContiguous) {
  int expected = 1;
  for (const EffectEntry& entry : effectTable()) EXPECT_EQ(entry.number, expected++);
  EXPECT_EQ(expected - 1, kEffectCount);
  const std::vector<int> wipes = effectsOfFamily("Wipes");
  ASSERT_FALSE(wipes.empty());
  // With rising numbers, the span equals the count only when there are no gaps: 23 to 64 gives 42.
  EXPECT_EQ(wipes.back() - wipes.front() + 1, static_cast<int>(wipes.size()));
  EXPECT_TRUE(effectsOfFamily("NoSuchFamily").empty());
}

TEST(EffectTable, SpeedTableWithClamping) {
  // Durations do not fall steadily: speed 6 takes longer than speed 5. Speeds outside 1 to 10 take
  // the nearest end's value.
  const std::pair<int, int> cases[] = {{1, 15000}, {4, 4000}, {5, 3000}, {6, 3500}, {10, 500},
                                       {0, 15000}, {-3, 15000}, {11, 500}, {255, 500}};
  for (const auto& [speed, ms] : cases) EXPECT_EQ(durationForSpeed(speed), ms) << speed;
}

TEST(EffectTable, RandomEffectDrawsFromTheSet) {
  platform::Random random(7);
  EXPECT_EQ(RandomEffect(QByteArray(), random), 0);
  // Each byte is one effect number; 200 would come out negative if read as a signed char.
  const QByteArray set("\x01\x53\xC8", 3);  // 1, 83 and 200
  std::set<int> seen;
  for (int i = 0; i < 300; ++i) seen.insert(RandomEffect(set, random));
  EXPECT_EQ(seen, (std::set<int>{1, 83, 200}));
  EXPECT_EQ(RandomEffect(QByteArray(1, '\0'), random), 0);
}

}  // namespace
}  // namespace trans
