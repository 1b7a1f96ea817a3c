/*
 * Checks that the cursor counter reports to the window system only when its count crosses zero. A
 * table plays step sequences and records the reports as letters, to be compared with the expected
 * text. The last test puts CursorVisibility on top of the counter.
 */
#include "show_cursor_counter.h"

#include "cursor_visibility.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CounterCase {
  const char* name;
  const char* steps;  // '+' show one step, '-' hide one step
  const char* applied;  // what reached the window system: 'V' visible, 'H' hidden
  int count;
};

class ShowCursorCounterTest : public ::testing::TestWithParam<CounterCase> {};

TEST_P(ShowCursorCounterTest, ChangesTheCursorOnlyWhenCrossingZero) {
  std::string applied;
  shell::ShowCursorCounter counter([&applied](bool visible) { applied += visible ? 'V' : 'H'; });
  for (const char* step = GetParam().steps; *step != '\0'; ++step) {
    if (*step == '+') {
      counter.showCursorStep();
    } else {
      counter.hideCursorStep();
    }
  }
  EXPECT_EQ(applied, GetParam().applied);
  EXPECT_EQ(counter.count(), GetParam().count);
  // Zero still counts as visible; the cursor is hidden from -1 downwards.
  EXPECT_EQ(counter.visible(), GetParam().count >= 0);
}

// For "--+" the count goes -1, -2, -1: one report on the first hide and none after, because a
// single show does not get back to zero. An extra show is kept as credit, so "+-" ends at 0 with
// nothing reported.
INSTANTIATE_TEST_SUITE_P(
    Steps, ShowCursorCounterTest,
    ::testing::Values(CounterCase{"HideOnce", "-", "H", -1}, CounterCase{"HideThenShow", "-+", "HV", 0},
                      CounterCase{"TwoHidesNeedTwoShows", "--+", "H", -1},
                      CounterCase{"ShowWhileVisibleChangesNothing", "+", "", 1},
                      CounterCase{"ExtraShowThenHideStaysVisible", "+-", "", 0},
                      CounterCase{"Nothing", "", "", 0}),
    [](const ::testing::TestParamInfo<CounterCase>& info) { return std::string(info.param.name); });

// The full-screen start hides one step; SetCursorVisible(false) then adds
// nothing, and showing it for the damaged-package message brings it back.
TEST(ShowCursorCounterTest, FullScreenStartAndDamagedPackageMessage) {
  std::string applied;
  shell::ShowCursorCounter counter([&applied](bool visible) { applied += visible ? 'V' : 'H'; });
  platform::CursorVisibility cursor(&counter);
  counter.hideCursorStep();
  cursor.setVisible(false);
  EXPECT_EQ(applied, "H");
  cursor.setVisible(true);
  EXPECT_EQ(applied, "HV");
  EXPECT_TRUE(counter.visible());
}

}  // namespace
