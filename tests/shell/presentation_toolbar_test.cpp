/*
 * Checks the presentation toolbar without opening a window: the table of its actions, the order of
 * its buttons, its place on the screen, its pictures and the rule that hides it. The action table
 * is indexed by the enum value, and each entry names its picture by number. The hide rule is
 * driven by a manual clock, so five seconds pass without waiting. A pointer move shows the toolbar
 * and starts the time, and a timer firing then decides whether it hides.
 */
#include "manual_clock.h"
#include "presentation_actions.h"
#include "toolbar_hide_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::PresentationAction;
using shell::ToolbarHideRule;

TEST(PresentationActionsTest, CaptionsHintsImagesAndStartStates) {
  struct Expected {
    const char* name;
    const char* caption;
    const char* hint;
    int image;
    bool enabled;
  };
  const std::vector<Expected> expected = {
      {"ActPlay", "&Play", "Play", 0, false},     {"ActPause", "P&ause", "Pause", 1, true},
      {"ActBack", "&Back", "Back", 2, true},      {"ActNext", "&Next", "Next", 3, true},
      {"ActClose", "&Close", "Close", 4, true},
  };
  const auto& actions = shell::presentationActions();
  ASSERT_EQ(actions.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    // The position in the table must equal the enum value, because looking up an action has to
    // lead to the same entry.
    EXPECT_EQ(static_cast<size_t>(actions[i].action), i);
    EXPECT_STREQ(actions[i].objectName, expected[i].name);
    EXPECT_EQ(actions[i].caption, QString::fromLatin1(expected[i].caption));
    EXPECT_EQ(actions[i].hint, QString::fromLatin1(expected[i].hint));
    EXPECT_EQ(actions[i].image, expected[i].image);
    EXPECT_EQ(actions[i].enabledAtStart, expected[i].enabled);
    // Comparing addresses shows that the lookup returns the table's own entry and not a copy.
    EXPECT_EQ(&shell::presentationAction(actions[i].action), &actions[i]);
  }
  // Exactly one of Play and Pause can be used at any time.
  EXPECT_NE(shell::presentationAction(PresentationAction::Play).enabledAtStart,
            shell::presentationAction(PresentationAction::Pause).enabledAtStart);
}

TEST(PresentationActionsTest, ButtonsInTheirFixedOrder) {
  std::string order;
  for (const auto& entry : shell::presentationToolbarEntries()) {
    // A separator is written as a bar and its action is not looked at; each button is followed by
    // a space. This yields three groups: play and pause, back and next, close.
    order += entry.separator ? std::string("|") : std::string(shell::presentationAction(entry.action).objectName) + ' ';
  }
  EXPECT_EQ(order, "ActPlay ActPause |ActBack ActNext |ActClose ");
}

// The left edge is (width - 193) / 2 and the top is height - 61, which leaves 20 pixels under a
// toolbar 41 high. For 1920x1080 that is 1727 / 2 = 863 and 1019. For 100x50 integer division
// turns -93 / 2 into -46, and the top becomes -11.
TEST(PresentationActionsTest, PlacedAboveTheBottomEdgeAndCentred) {
  struct Case {
    QSize screen;
    QRect expected;
  };
  const std::vector<Case> cases = {
      {{1920, 1080}, {863, 1019, 193, 41}},
      {{1024, 768}, {415, 707, 193, 41}},
      {{1366, 768}, {586, 707, 193, 41}},
      {{194, 61}, {0, 0, 193, 41}},      // (194 - 193) / 2 rounds down to 0
      {{100, 50}, {-46, -11, 193, 41}},  // narrower than the toolbar: rounds toward zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::presentationToolbarRect(c.screen), c.expected) << c.screen.width() << "x" << c.screen.height();
  }
}

TEST(PresentationActionsTest, FiveDistinctPicturesOnTransparentGround) {
  std::vector<QImage> images;
  for (int i = 0; i < shell::kPresentationActionCount; ++i) {
    SCOPED_TRACE(i);
    const QImage image = shell::presentationImage(i);
    ASSERT_EQ(image.size(), QSize(28, 28));
    // Two opposite corners stand for the ground: a picture painted on a filled square would fail
    // here.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(27, 27)), 0);
    int opaque = 0;
    for (int y = 0; y < 28; ++y) {
      for (int x = 0; x < 28; ++x) {
        // Only fully opaque pixels count; the half-transparent ones of smoothed edges do not.
        opaque += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
      }
    }
    EXPECT_GT(opaque, 40) << "the symbol is drawn";
    // Comparing with all earlier pictures finds a repeated symbol wherever it stands in the row.
    for (const QImage& earlier : images) {
      EXPECT_NE(image, earlier);
    }
    images.push_back(image);
  }
  // One below and one above the valid numbers 0 to 4 give a null image.
  EXPECT_TRUE(shell::presentationImage(-1).isNull());
  EXPECT_TRUE(shell::presentationImage(5).isNull());
}

// Hide-rule scenarios, one letter per step at the given time:
// 'm' qualifying move, 'o' timer fires with the pointer outside the toolbar,
// 'i' timer fires with the pointer on it, 'r' the show ends.
struct HideStep {
  int64_t atMs;
  char what;
  bool hidesNow;  // the answer of a timer firing
  bool visible;
  bool due;       // the timer's time has come (just before this step's action)
};

struct HideCase {
  const char* name;
  std::vector<HideStep> steps;
};

class ToolbarHideRuleTest : public ::testing::TestWithParam<HideCase> {};

TEST_P(ToolbarHideRuleTest, FollowsTheSteps) {
  platform::ManualClock clock(1000);
  ToolbarHideRule rule(clock);
  EXPECT_FALSE(rule.visible());
  for (const HideStep& step : GetParam().steps) {
    SCOPED_TRACE(testing::Message() << "at " << step.atMs << " '" << step.what << "'");
    // The clock starts at 1000 and the step times are added to it, so a rule that took clock
    // readings for elapsed time would fail.
    clock.setMs(1000 + step.atMs);
    // Asked before the action, since a move or a firing changes the answer.
    EXPECT_EQ(rule.due(), step.due);
    bool hides = false;
    switch (step.what) {
      case 'm': rule.pointerMoved(); break;
      case 'o': hides = rule.timerFired(false); break;
      case 'i': hides = rule.timerFired(true); break;
      case 'r': rule.reset(); break;
      default: FAIL() << "unknown step";
    }
    EXPECT_EQ(hides, step.hidesNow);
    EXPECT_EQ(rule.visible(), step.visible);
  }
}

// Each move starts the five seconds anew: after the move at 9998 the time is up at 9998 + 5000 =
// 14998. A firing with the pointer on the toolbar uses up the timer, so at 20000 nothing is due
// and a firing does not hide it; only the move at 21000 starts a new period, which ends at 26000.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, ToolbarHideRuleTest,
    ::testing::Values(
        HideCase{"HidesFiveSecondsAfterTheMove", {{0, 'm', false, true, false}, {5000, 'o', true, false, true}}},
        HideCase{"EachMoveRestartsTheTime",
                 {{0, 'm', false, true, false}, {4999, 'm', false, true, false}, {9998, 'm', false, true, false},
                  {14998, 'o', true, false, true}}},
        HideCase{"StaysWhileThePointerRestsOnIt",
                 {{0, 'm', false, true, false},
                  {5000, 'i', false, true, true},
                  {20000, 'o', false, true, false},  // no timer runs any more: nothing hides it
                  {21000, 'm', false, true, false},
                  {26000, 'o', true, false, true}}},
        HideCase{"AFiringWithoutAMoveDoesNothing", {{0, 'o', false, false, false}, {10, 'i', false, false, false}}},
        HideCase{"TheEndOfTheShowHidesIt", {{0, 'm', false, true, false}, {100, 'r', false, false, false},
                                            {5000, 'o', false, false, false}}}),
    [](const ::testing::TestParamInfo<HideCase>& info) { return std::string(info.param.name); });

TEST(ToolbarHideRuleTimingTest, RemainingTimeCountsDownFromTheLastMove) {
  platform::ManualClock clock(0);
  ToolbarHideRule rule(clock);
  // With no move yet there is no time running, so nothing remains.
  EXPECT_EQ(rule.remainingMs(), 0);
  rule.pointerMoved();
  EXPECT_EQ(rule.remainingMs(), ToolbarHideRule::kHideAfterMs);
  clock.advanceMs(3000);
  EXPECT_EQ(rule.remainingMs(), 2000);
  rule.pointerMoved();
  EXPECT_EQ(rule.remainingMs(), 5000);
  clock.advanceMs(7000);
  // 7000 ms after the last move the rest stays at 0 and does not go down to -2000.
  EXPECT_EQ(rule.remainingMs(), 0);
  EXPECT_TRUE(rule.due());
}

}  // namespace
