#include "effect_table.h"

#include <gtest/gtest.h>

#include <set>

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
  std::set<QString> distinct;
  for (int i = 1; i <= kEffectCount; ++i) distinct.insert(effectName(i));
  EXPECT_EQ(distinct.size(), 120u);
}

TEST(EffectTable, RunnersAndVariants) {
  struct Case {
    int effect;
    Runner runner;
    int variant;
  };
  const Case cases[] = {
      {0, Runner::Cut, 0},          {1, Runner::Slides, 1},        {22, Runner::Slides, 22},
      {23, Runner::Wipes, 1},       {64, Runner::Wipes, 42},       {65, Runner::LineDrop, 1},
      {68, Runner::LineDrop, 4},    {69, Runner::BoxOut, 0},       {70, Runner::BoxIn, 0},
      {71, Runner::Ellipses, 1},    {95, Runner::Shapes, 19},      {100, Runner::RandomReveal, 5},
      {102, Runner::Spiral, 2},     {114, Runner::Zooms, 12},      {116, Runner::Fade, 2},
      {120, Runner::FadeUnfold, 4}, {121, Runner::None, 0},        {-1, Runner::None, 0},
  };
  for (const Case& c : cases) {
    const RunnerChoice choice = runnerFor(c.effect);
    EXPECT_EQ(choice.runner, c.runner) << c.effect;
    EXPECT_EQ(choice.variant, c.variant) << c.effect;
  }
}

TEST(EffectTable, SpeedTableWithClamping) {
  const std::pair<int, int> cases[] = {{1, 15000}, {4, 4000}, {5, 3000}, {6, 3500}, {10, 500},
                                       {0, 15000}, {-3, 15000}, {11, 500}, {255, 500}};
  for (const auto& [speed, ms] : cases) EXPECT_EQ(durationForSpeed(speed), ms) << speed;
}

TEST(EffectTable, RandomEffectDrawsFromTheSet) {
  platform::Random random(7);
  EXPECT_EQ(RandomEffect(QByteArray(), random), 0);
  const QByteArray set("\x01\x53\xC8", 3);  // 1, 83 and 200
  std::set<int> seen;
  for (int i = 0; i < 300; ++i) seen.insert(RandomEffect(set, random));
  EXPECT_EQ(seen, (std::set<int>{1, 83, 200}));
  EXPECT_EQ(RandomEffect(QByteArray(1, '\0'), random), 0);
}

}  // namespace
}  // namespace trans
