/*
 * Feeds sequences of visibility requests to CursorVisibility and compares the steps that reach a
 * recording switch with an expected string. A request leads to a step when it differs from the
 * remembered state, which starts hidden. The last test works on the process-wide instance, so it
 * has to leave that hidden and detached.
 */
#include "cursor_visibility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CountingCursorSwitch : public platform::CursorSwitch {
 public:
  void showCursorStep() override { calls += "+"; }
  void hideCursorStep() override { calls += "-"; }
  std::string calls;
};

struct CursorCase {
  const char* name;
  std::vector<bool> requests;
  std::string expectedCalls;
  bool finallyShown;
};

class CursorVisibilityTest : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorVisibilityTest, StepsOnlyWhenTheStateChanges) {
  CountingCursorSwitch system;
  platform::CursorVisibility cursor(&system);
  for (bool visible : GetParam().requests) cursor.setVisible(visible);
  EXPECT_EQ(system.calls, GetParam().expectedCalls);
  EXPECT_EQ(cursor.shown(), GetParam().finallyShown);
}

// In Alternating the second false in a row repeats the state and adds nothing, so five requests
// give four steps, "+-+-".
INSTANTIATE_TEST_SUITE_P(
    Sequences, CursorVisibilityTest,
    ::testing::Values(CursorCase{"HideAtStartCallsNothing", {false}, "", false},
                      CursorCase{"HideThenShowShowsOneStep", {false, true}, "+", true},
                      CursorCase{"RepeatedShowIsOneStep", {true, true, true}, "+", true},
                      CursorCase{"Alternating", {true, false, false, true, false}, "+-+-", false},
                      CursorCase{"NothingRequested", {}, "", false}),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.name); });

TEST(CursorVisibilityTest, KeepsItsStateWithoutASwitch) {
  platform::CursorVisibility cursor;
  cursor.setVisible(true);
  EXPECT_TRUE(cursor.shown());
  CountingCursorSwitch system;
  // The state is already shown when the switch is attached, so the repeated show adds no step and
  // the hide gives the lone "-".
  cursor.setSwitch(&system);
  cursor.setVisible(true);
  cursor.setVisible(false);
  EXPECT_EQ(system.calls, "-");
}

TEST(CursorVisibilityTest, ProcessWideStateStartsHidden) {
  CountingCursorSwitch system;
  platform::cursorVisibility().setSwitch(&system);
  EXPECT_FALSE(platform::CursorShown());
  platform::SetCursorVisible(false);
  platform::SetCursorVisible(true);
  EXPECT_TRUE(platform::CursorShown());
  EXPECT_EQ(system.calls, "+");
  // The instance outlives this test: hide it again, then detach the switch before the local object
  // is destroyed.
  platform::SetCursorVisible(false);
  platform::cursorVisibility().setSwitch(nullptr);
}

}  // namespace
