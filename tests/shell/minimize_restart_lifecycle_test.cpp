/*
 * Checks which run modes may be restarted after minimizing and with which arguments. The saver
 * restarts with "/s" and the presentation with no arguments; preview, configuration box and
 * password dialog do not restart.
 */
#include "minimize_restart.h"

#include <gtest/gtest.h>

namespace {

using shell::MinimizeRestart;
using shell::RunMode;
using shell::RunModeChoice;

struct RestartCase {
  const char* name;
  RunMode mode;
  bool applies;
  QStringList arguments;
};

class MinimizeRestartTest : public ::testing::TestWithParam<RestartCase> {};

// The restarted program runs the same show; the dialogs and the preview are
// never restarted.
TEST_P(MinimizeRestartTest, RestartsTheSameShow) {
  RunModeChoice choice;
  choice.mode = GetParam().mode;
  // The comparison of the whole argument list would fail if this handle turned up in it.
  choice.parentHandle = 4242;  // never passed on
  EXPECT_EQ(MinimizeRestart::applies(choice), GetParam().applies);
  // Arguments have a meaning only for modes that restart; the empty lists in the other rows are
  // not compared.
  if (GetParam().applies) {
    EXPECT_EQ(MinimizeRestart::arguments(choice), GetParam().arguments);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MinimizeRestartTest,
    ::testing::Values(RestartCase{"Saver", RunMode::Saver, true, {QStringLiteral("/s")}},
                      RestartCase{"Presentation", RunMode::Presentation, true, {}},
                      RestartCase{"Preview", RunMode::Preview, false, {}},
                      RestartCase{"ConfigBox", RunMode::ConfigBox, false, {}},
                      RestartCase{"Password", RunMode::Password, false, {}}),
    [](const ::testing::TestParamInfo<RestartCase>& info) { return info.param.name; });

}  // namespace
