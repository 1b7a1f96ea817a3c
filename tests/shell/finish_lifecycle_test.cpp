/*
 * Checks how ShowFinisher ends a show: which hooks it calls, in which order, and which transition
 * flags it leaves behind. Each hook adds a letter to a string, so one comparison covers both the
 * order and the calls that must not happen. A confirmed request suspends the show, asks for the
 * password if there is a host, and closes the window only after a yes. The second half tests
 * passwordAnswer(), which decides whether the system is asked at all and how the cursor is shown
 * and hidden around the question.
 */
#include "show_finisher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using shell::ShowFinisher;
using ShowFlags = trans::TransitionFlags;

// The last three fields are what remains after the call: the return value and the two flags that a
// running transition sees.
struct FinishCase {
  const char* name;
  bool confirm;
  bool transitionRunning;
  bool hostExists;
  bool password;
  std::string expectedCalls;  // S suspend, V password, R resume, P players, C close, L "FinishScreenSaver done"
  bool ending;
  bool abort;
  bool skipFinalFrame;
};

class FinishScreenSaverTest : public ::testing::TestWithParam<FinishCase> {};

TEST_P(FinishScreenSaverTest, EndsOnlyWhenConfirmed) {
  const FinishCase& c = GetParam();
  ShowFlags flags;
  flags.TransitionRunning = c.transitionRunning;
  std::string calls;
  ShowFinisher::Hooks hooks;
  hooks.Suspend = [&calls] { calls += 'S'; };
  hooks.Resume = [&calls] { calls += 'R'; };
  hooks.hostExists = [&c] { return c.hostExists; };
  hooks.VerifyPassword = [&calls, &c] {
    calls += 'V';
    return c.password;
  };
  hooks.stopPlayers = [&calls] { calls += 'P'; };
  hooks.closeWindow = [&calls] { calls += 'C'; };
  // Other log lines are left out of the string, so their wording can change without touching the
  // table.
  hooks.log = [&calls](const QString& line) {
    if (line == QStringLiteral("FinishScreenSaver done")) calls += 'L';
  };
  ShowFinisher finisher(flags, hooks);
  EXPECT_EQ(finisher.FinishScreenSaver(c.confirm), c.ending);
  EXPECT_EQ(calls, c.expectedCalls);
  EXPECT_EQ(flags.TransitionAbort.load(), c.abort);
  EXPECT_EQ(flags.SkipFinalFrame.load(), c.skipFinalFrame);
}

// Resume comes before the closing steps and also after a refusal, so the show is not left
// suspended. During a transition the answer is true although the password would be refused and no
// C appears: the window stays open until the transition has ended.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinishScreenSaverTest,
    ::testing::Values(
        FinishCase{"ConfirmedClosesAfterThePassword", true, false, true, true, "SVRLPC", true, true, false},
        FinishCase{"WrongPasswordKeepsTheShow", true, false, true, false, "SVR", false, false, false},
        FinishCase{"NoHostNoPassword", true, false, false, false, "SRLPC", true, true, false},
        FinishCase{"NotConfirmedChangesNothing", false, false, true, true, "", false, false, false},
        // During a transition there is no question yet: the transition ends
        // without its last frame, and its end asks again.
        FinishCase{"DuringATransitionSkipsTheLastFrame", true, true, true, false, "LP", true, true, true}),
    [](const ::testing::TestParamInfo<FinishCase>& info) { return info.param.name; });

TEST(FinishScreenSaverFailureTest, AFailureIsLoggedAndTheWindowStaysOpen) {
  ShowFlags flags;
  QString logged;
  bool closed = false;
  ShowFinisher::Hooks hooks;
  // The failure comes in stopPlayers, which runs before closeWindow, so the exception must be
  // caught and the closing given up. The result is then false, as after a refusal.
  hooks.stopPlayers = [] { throw std::runtime_error("player stuck"); };
  hooks.closeWindow = [&closed] { closed = true; };
  hooks.log = [&logged](const QString& line) { logged = line; };
  ShowFinisher finisher(flags, hooks);
  EXPECT_FALSE(finisher.FinishScreenSaver(true));
  EXPECT_EQ(logged, QStringLiteral("Err: player stuck"));
  EXPECT_FALSE(closed);
}

// The cursor is shown before the question in each case and hidden again only after a refusal, when
// the show goes on. That gives "+-" for a wrong password and "+" otherwise.
struct PasswordCase {
  const char* name;
  bool fullScreenSaver;
  bool systemAnswer;
  bool answer;
  std::string cursorSteps;  // + show one step, - hide one step
  bool systemAsked;
};

class PasswordAnswerTest : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(PasswordAnswerTest, AsksOnlyTheFullScreenSaverAndHidesTheCursorAgainOnNo) {
  const PasswordCase& c = GetParam();
  std::string steps;
  bool asked = false;
  const bool answer = ShowFinisher::passwordAnswer(
      c.fullScreenSaver, [&steps] { steps += '+'; }, [&steps] { steps += '-'; },
      [&asked, &c] {
        // Recorded apart from the answer, because a presentation answers yes without asking; its
        // systemAnswer of false proves that the value was not used.
        asked = true;
        return c.systemAnswer;
      });
  EXPECT_EQ(answer, c.answer);
  EXPECT_EQ(steps, c.cursorSteps);
  EXPECT_EQ(asked, c.systemAsked);
}

INSTANTIATE_TEST_SUITE_P(Cases, PasswordAnswerTest,
                         ::testing::Values(PasswordCase{"SaverRight", true, true, true, "+", true},
                                           PasswordCase{"SaverWrong", true, false, false, "+-", true},
                                           PasswordCase{"PresentationNeverAsks", false, false, true, "+", false}),
                         [](const ::testing::TestParamInfo<PasswordCase>& info) { return info.param.name; });

}  // namespace
