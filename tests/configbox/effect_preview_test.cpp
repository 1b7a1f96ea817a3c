/*
 * Checks the start rule of EffectPreview without a window or a thread: a click leaves a request,
 * and a later timer tick turns it into one start if a row is highlighted and no transition runs.
 */
#include "effect_preview.h"

#include <gtest/gtest.h>

namespace {

using configbox::EffectPreview;

TEST(EffectPreviewTest, NothingStartsWithoutAClickARowOrWhileATransitionRuns) {
  EffectPreview preview;
  EXPECT_FALSE(preview.tmrPreviewTransTimer(false, 3)) << "no click yet";
  preview.lbEffectsClick();
  EXPECT_FALSE(preview.tmrPreviewTransTimer(true, 3)) << "a transition runs";
  EXPECT_FALSE(preview.tmrPreviewTransTimer(false, -1)) << "no row highlighted";
  EXPECT_TRUE(preview.requested()) << "the request waits for the next tick";
  const auto start = preview.tmrPreviewTransTimer(false, 3);
  ASSERT_TRUE(start);
  // Rows count from 0 and effects from 1, so row 3 plays effect 4.
  EXPECT_EQ(start->effect, 4);
  EXPECT_FALSE(preview.requested());
  EXPECT_FALSE(preview.tmrPreviewTransTimer(false, 3)) << "one click plays once";
}

TEST(EffectPreviewTest, SamplePicturesSwapRolesOnEveryStart) {
  EffectPreview preview;
  // The first start must therefore bring in the first sample; each start after that swaps the two.
  bool expectedNewIsSecond = false;  // the box shows the second sample first
  for (int round = 0; round < 4; ++round) {
    preview.lbEffectsClick();
    const auto start = preview.tmrPreviewTransTimer(false, 119);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->effect, 120);
    EXPECT_EQ(start->newIsSecond, expectedNewIsSecond) << "round " << round;
    expectedNewIsSecond = !expectedNewIsSecond;
  }
}

}  // namespace
