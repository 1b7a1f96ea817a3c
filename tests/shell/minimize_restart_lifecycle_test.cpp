#include "minimize_restart.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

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

namespace {

struct EndCase {
  const char* name;
  bool windowStillShown;  // the exit banner came up while the window closed
  QStringList steps;
};

class MinimizeEndTest : public ::testing::TestWithParam<EndCase> {};

// The new instance starts while this one is hidden; from the event loop this
// window closes and, with nothing left to see, the program ends: a hidden
// window's closing never ends it by itself.
TEST_P(MinimizeEndTest, TheOldInstanceEnds) {
  QStringList steps;
  std::vector<std::function<void()>> queued;
  MinimizeRestart::Hooks hooks;
  hooks.hideWindow = [&] { steps << QStringLiteral("hide"); };
  hooks.startAgain = [&](const QStringList& arguments) {
    steps << QStringLiteral("start ") + arguments.join(QLatin1Char(' '));
  };
  hooks.closeWindow = [&] { steps << QStringLiteral("close"); };
  hooks.windowShown = [&] { return GetParam().windowStillShown; };
  hooks.quit = [&] { steps << QStringLiteral("quit"); };
  hooks.later = [&](std::function<void()> step) { queued.push_back(std::move(step)); };
  RunModeChoice choice;
  choice.mode = RunMode::Saver;

  MinimizeRestart::restart(choice, hooks);
  EXPECT_EQ(steps, (QStringList{QStringLiteral("hide"), QStringLiteral("start /s")}))
      << "the window closes from the event loop, after the minimise notice";
  ASSERT_EQ(queued.size(), 1u);
  queued.front()();
  EXPECT_EQ(steps, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, MinimizeEndTest,
    ::testing::Values(EndCase{"NothingLeftToSee",
                              false,
                              {QStringLiteral("hide"), QStringLiteral("start /s"), QStringLiteral("close"),
                               QStringLiteral("quit")}},
                      EndCase{"ExitBannerShown",
                              true,
                              {QStringLiteral("hide"), QStringLiteral("start /s"), QStringLiteral("close")}}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

}  // namespace
