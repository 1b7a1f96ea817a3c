/*
 * Checks the order of the start-up steps and that the sequence stops at the step that fails.
 * StartUpSteps::run calls the given function once per step and goes on only while it returns true;
 * its own result tells whether the end was reached. The tests record the calls and compare the
 * record.
 */
#include "start_up_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using shell::StartUpStep;
using shell::StartUpSteps;

TEST(StartUpStepsTest, RunsAllNineteenStepsInTheirOrder) {
  std::vector<int> ran;
  EXPECT_TRUE(StartUpSteps::run([&ran](StartUpStep step) {
    ran.push_back(static_cast<int>(step));
    return true;
  }));
  std::vector<int> expected;
  for (int i = 1; i <= 19; ++i) expected.push_back(i);
  EXPECT_EQ(ran, expected);
  // Pins single numbers as well, so a renumbering of the steps shows up by name.
  EXPECT_EQ(static_cast<int>(StartUpStep::ReadData), 6);
  EXPECT_EQ(static_cast<int>(StartUpStep::CheckStandAlone), 7);
  EXPECT_EQ(static_cast<int>(StartUpStep::StartMusic), 13);
}

// The step made to fail and the last one expected to run; they are the same, since the failing
// step itself has been called.
struct StopCase {
  const char* name;
  StartUpStep failing;
  StartUpStep lastRun;
};

class StartUpStopTest : public ::testing::TestWithParam<StopCase> {};

// A package that cannot be read, or a presentation that may not stand alone,
// ends the start-up where it is found: no music, worker or timer follows.
TEST_P(StartUpStopTest, NothingRunsAfterTheStepThatEndsTheStart) {
  std::vector<StartUpStep> ran;
  EXPECT_FALSE(StartUpSteps::run([&ran](StartUpStep step) {
    ran.push_back(step);
    return step != GetParam().failing;
  }));
  ASSERT_FALSE(ran.empty());
  EXPECT_EQ(ran.back(), GetParam().lastRun);
  // Steps are numbered from 1 without gaps, so the last step's value is also the number of calls:
  // 6 for ReadData, 7 for CheckStandAlone.
  EXPECT_EQ(ran.size(), static_cast<size_t>(GetParam().lastRun));
  for (const StartUpStep later : {StartUpStep::StartMusic, StartUpStep::StartSlideTimer, StartUpStep::StartUpdateFeed,
                                  StartUpStep::StartNewsReader}) {
    EXPECT_EQ(std::count(ran.begin(), ran.end(), later), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Stops, StartUpStopTest,
                         ::testing::Values(StopCase{"UnreadablePackage", StartUpStep::ReadData, StartUpStep::ReadData},
                                           StopCase{"RefusedPresentation", StartUpStep::CheckStandAlone,
                                                    StartUpStep::CheckStandAlone}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

}  // namespace
