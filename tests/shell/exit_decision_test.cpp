/*
 * Feeds single input notices to ExitDecision and compares the whole outcome, both flags and log
 * line, with what the settings call for. Settings and outcomes are written as short letter strings
 * so that a table row reads as one rule. The first suite covers the saver, whose reference point
 * stays put, the second the time when decisions are suspended, and the last the presentation,
 * whose reference point follows the pointer. The second argument of decide() is the suspension:
 * true makes it ignore the input.
 */
#include "exit_decision.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using shell::ExitDecision;
using shell::ExitOutcome;
using shell::ExitSettings;
using shell::InputKey;
using shell::InputKind;
using shell::InputNotice;

// Settings written as four letters M B K E (mouse move, button, keyboard,
// Esc), upper case = on, lower case = off.
ExitSettings settingsFrom(const char* mbke) {
  // Position matters as well as case: each letter is looked for only in its own place, and
  // anything but the expected upper-case letter means off. The wallpaper key, the F1 link and the
  // presentation flag are not part of the string, so tests set them afterwards.
  ExitSettings s;
  s.ExitMouseMove = mbke[0] == 'M';
  s.ExitMouseButton = mbke[1] == 'B';
  s.ExitKeyboard = mbke[2] == 'K';
  s.ExitESC = mbke[3] == 'E';
  return s;
}

InputNotice move(int x, int y) { return {InputKind::MouseMove, QPoint(x, y), false, InputKey::Other}; }
// The third field tells the left button from the others; it matters only where a left click means
// the next item. Key and activation notices carry a null position, since nothing in them is
// measured.
InputNotice left(int x, int y) { return {InputKind::MouseButton, QPoint(x, y), true, InputKey::Other}; }
InputNotice right(int x, int y) { return {InputKind::MouseButton, QPoint(x, y), false, InputKey::Other}; }
InputNotice press(InputKey key) { return {InputKind::KeyPress, {}, false, key}; }
InputNotice release(InputKey key) { return {InputKind::KeyRelease, {}, false, key}; }
InputNotice activation() { return {InputKind::ActivationChange, {}, false, InputKey::Other}; }

const QString kMove = QStringLiteral("Detected Mouse Move");
const QString kClick = QStringLiteral("Detected Mouse Click or Key Press or App Activate");

// Outcome flags as letters: F finish, L F1 link, W wallpaper, C cursor shown,
// T toolbar shown, N next item.
ExitOutcome outcomeFrom(const char* flags, const QString& log = {}) {
  ExitOutcome o;
  for (const char* f = flags; *f != '\0'; ++f) {
    switch (*f) {
      case 'F': o.finish = true; break;
      case 'L': o.useF1Link = true; break;
      case 'W': o.exportWallpaper = true; break;
      case 'C': o.showCursor = true; break;
      case 'T': o.showToolbar = true; break;
      case 'N': o.nextItem = true; break;
      // A mistyped letter in a table row fails the test instead of silently weakening what the row
      // expects.
      default: ADD_FAILURE() << "unknown flag " << *f;
    }
  }
  // The log line is compared along with the flags, so an outcome that logs but does nothing
  // differs from one that does neither.
  o.logLine = log;
  return o;
}

// Writes the flags in the same letters and order as the tables, so a failure message can be
// compared directly with the row.
std::string describe(const ExitOutcome& o) {
  std::string s;
  if (o.finish) s += 'F';
  if (o.useF1Link) s += 'L';
  if (o.exportWallpaper) s += 'W';
  if (o.showCursor) s += 'C';
  if (o.showToolbar) s += 'T';
  if (o.nextItem) s += 'N';
  return s + " log='" + o.logLine.toStdString() + "'";
}

// One row gives the settings, one notice and the complete outcome. The two bools are the settings
// that the letter string does not cover.
struct DecisionCase {
  const char* name;
  const char* settings;  // MBKE letters
  bool wallpaperKey;
  bool hasF1Link;
  InputNotice notice;
  const char* expected;
  QString log;
};

class ExitDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

// The saver's reference point is (100, 100) in every case.
TEST_P(ExitDecisionTest, DecidesOneInput) {
  const DecisionCase& c = GetParam();
  ExitSettings settings = settingsFrom(c.settings);
  settings.WallpaperKey = c.wallpaperKey;
  settings.hasF1Link = c.hasF1Link;
  // A new decision object for each row keeps the rows independent of one another.
  ExitDecision decision(settings, QPoint(100, 100));
  const ExitOutcome outcome = decision.decide(c.notice, false);
  const ExitOutcome expected = outcomeFrom(c.expected, c.log);
  EXPECT_EQ(outcome, expected) << "got " << describe(outcome) << ", wanted " << describe(expected);
  EXPECT_EQ(decision.referencePoint(), QPoint(100, 100)) << "the saver's reference point never moves";
}

// The distance is taken for each axis alone: (105, 105) is 5 away both ways and stays, although
// the diagonal is about 7, while (106, 105) is 6 away in x and ends the show. Mouse moves are
// logged even when they change nothing. The click line is logged only when the setting of that
// input group is on, so Esc with the keyboard off ends the show with an empty log, and F2 with the
// keyboard off still exports the wallpaper without one.
INSTANTIATE_TEST_SUITE_P(
    Saver, ExitDecisionTest,
    ::testing::Values(
        // Movement: more than 5 pixels in either direction.
        DecisionCase{"FivePixelsBothWaysStays", "MbkE", false, false, move(105, 105), "", kMove},
        DecisionCase{"SixRightEnds", "MbkE", false, false, move(106, 105), "F", kMove},
        DecisionCase{"SixUpEnds", "MbkE", false, false, move(100, 94), "F", kMove},
        DecisionCase{"SixLeftEnds", "MbkE", false, false, move(94, 100), "F", kMove},
        DecisionCase{"MoveOffShowsCursor", "mBKE", false, false, move(200, 100), "C", kMove},
        DecisionCase{"SmallMoveOffNothing", "mBKE", false, false, move(103, 98), "", kMove},
        // Buttons and activation are one group.
        DecisionCase{"ButtonOnEnds", "mBkE", false, false, right(100, 100), "F", kClick},
        DecisionCase{"ButtonOffStays", "MbKE", false, false, left(100, 100), "", {}},
        DecisionCase{"ActivationOnEnds", "mBkE", false, false, activation(), "F", kClick},
        DecisionCase{"ActivationOffStays", "MbKE", false, false, activation(), "", {}},
        // Keyboard: presses and releases alike.
        DecisionCase{"KeyPressEnds", "mbKe", false, false, press(InputKey::Other), "F", kClick},
        DecisionCase{"KeyReleaseEnds", "mbKe", false, false, release(InputKey::Other), "F", kClick},
        DecisionCase{"KeyOffOtherKeyStays", "MBkE", false, false, press(InputKey::Other), "", {}},
        DecisionCase{"KeyOffEscEnds", "MBkE", false, false, press(InputKey::Esc), "F", {}},
        DecisionCase{"EscReleaseIsNotEsc", "MBkE", false, false, release(InputKey::Esc), "", {}},
        DecisionCase{"EscOffStays", "MBke", false, false, press(InputKey::Esc), "", {}},
        // No setting on: Esc still ends the show, nothing else does.
        DecisionCase{"AllOffEscEnds", "mbke", false, false, press(InputKey::Esc), "F", {}},
        DecisionCase{"AllOffKeyStays", "mbke", false, false, press(InputKey::Other), "", {}},
        DecisionCase{"AllOffMoveShowsCursor", "mbke", false, false, move(300, 300), "C", kMove},
        DecisionCase{"AllOffClickStays", "mbke", false, false, left(100, 100), "", {}},
        // F1 ends with its link only when a key may end the show.
        DecisionCase{"F1WithLink", "mbKe", false, true, press(InputKey::F1), "FL", kClick},
        DecisionCase{"F1WithoutLink", "mbKe", false, false, press(InputKey::F1), "F", kClick},
        DecisionCase{"F1KeyboardOff", "MBkE", false, true, press(InputKey::F1), "", {}},
        DecisionCase{"F1ReleaseKeepsExitLink", "mbKe", false, true, release(InputKey::F1), "F", kClick},
        // F2 with the wallpaper key keeps the show; its release may end it.
        DecisionCase{"F2Wallpaper", "mbKe", true, false, press(InputKey::F2), "W", kClick},
        DecisionCase{"F2ReleaseEnds", "mbKe", true, false, release(InputKey::F2), "F", kClick},
        DecisionCase{"F2WithoutWallpaperKeyIsAKey", "mbKe", false, false, press(InputKey::F2), "F", kClick},
        DecisionCase{"F2KeyboardOff", "MBkE", true, false, press(InputKey::F2), "W", {}}),
    [](const ::testing::TestParamInfo<DecisionCase>& info) { return std::string(info.param.name); });

// Everything that could react is switched on, so an empty outcome can only come from the
// suspension.
TEST(ExitDecisionSuspendedTest, IgnoresEverythingWhileThePasswordIsChecked) {
  ExitSettings settings = settingsFrom("MBKE");
  settings.WallpaperKey = true;
  settings.hasF1Link = true;
  settings.isPresentation = true;
  ExitDecision decision(settings, QPoint(0, 0));
  // One notice of each kind, plus the three special keys. The move to (500, 500) is far beyond the
  // limit and would otherwise count.
  const std::vector<InputNotice> inputs = {move(500, 500),          left(10, 10),           activation(),
                                           press(InputKey::Esc),    press(InputKey::F1),    press(InputKey::F2),
                                           release(InputKey::Other)};
  for (const InputNotice& input : inputs) {
    EXPECT_EQ(decision.decide(input, true), ExitOutcome{}) << static_cast<int>(input.kind);
  }
  // In a presentation a far move shifts the reference point, so this also shows that a suspended
  // move leaves it alone.
  EXPECT_EQ(decision.referencePoint(), QPoint(0, 0));
}

TEST(ExitDecisionSuspendedTest, AfterARefusedPasswordTheOldReferenceStillCounts) {
  ExitDecision saver(settingsFrom("MbKe"), QPoint(100, 100));
  EXPECT_EQ(saver.decide(move(120, 100), true), ExitOutcome{});  // typing the password
  // Had the suspended move to x = 120 become the reference, x = 104 would be 16 away and end the
  // show. Measured from 100 it is 4 away and stays.
  EXPECT_FALSE(saver.decide(move(104, 100), false).finish);
  // 3 in x and 5 in y: each axis is within the limit of 5.
  EXPECT_FALSE(saver.decide(move(103, 95), false).finish);
  EXPECT_TRUE(saver.decide(move(106, 100), false).finish);  // measured from where the show started
}

// The presentation: settings forced to off, off, off, on; a toolbar at
// (800, 1000)-(992, 1040).
class PresentationExitTest : public ::testing::Test {
 protected:
  // The reference starts at (400, 300), well away from the toolbar, so the movement steps do not
  // touch it.
  PresentationExitTest() : decision_(presentationSettings(), QPoint(400, 300)) {
    // QRect takes a width and a height, and its last pixel lies at start plus size minus one: 800
    // + 193 - 1 = 992 and 1000 + 41 - 1 = 1040.
    decision_.setToolbarBounds(QRect(800, 1000, 193, 41));
  }
  static ExitSettings presentationSettings() {
    ExitSettings s = settingsFrom("mbkE");
    s.isPresentation = true;
    return s;
  }
  ExitDecision decision_;
};

// The steps share one decision object and depend on their order, because each far move becomes the
// start of the next measurement. From (406, 300) the move to (411, 305) is 5 away both ways and
// does nothing; (411, 294) is 6 away in y and counts.
TEST_F(PresentationExitTest, TheReferenceFollowsThePointerAndEachFarMoveShowsTheToolbar) {
  struct Step {
    QPoint to;
    const char* expected;
    QPoint reference;
  };
  const std::vector<Step> steps = {
      {{405, 305}, "", {400, 300}},   // five pixels: nothing
      {{406, 300}, "CT", {406, 300}}, // six: toolbar, cursor, reference moves
      {{411, 305}, "", {406, 300}},   // five from the new reference
      {{411, 294}, "CT", {411, 294}},
  };
  for (const Step& step : steps) {
    const ExitOutcome outcome = decision_.decide(move(step.to.x(), step.to.y()), false);
    EXPECT_EQ(outcome, outcomeFrom(step.expected, kMove)) << describe(outcome);
    // A move within the limit must leave the reference alone; otherwise a slow drift could go on
    // without ever showing the toolbar.
    EXPECT_EQ(decision_.referencePoint(), step.reference);
  }
}

// Clicks on the toolbar belong to its buttons and must not also advance the show. The rows probe
// the pixels on both sides of its edges, where a bound that is off by one would show up. Of these
// inputs only the press of Esc ends the presentation.
TEST_F(PresentationExitTest, ALeftClickOutsideTheToolbarIsNextAndNeverEnds) {
  struct Click {
    InputNotice notice;
    const char* expected;
  };
  const std::vector<Click> clicks = {
      {left(10, 10), "N"},
      {left(799, 1000), "N"},    // one pixel left of the toolbar
      {left(800, 1000), ""},     // its top-left pixel
      {left(992, 1040), ""},     // its bottom-right pixel
      {left(992, 1041), "N"},
      {right(10, 10), ""},       // only the left button means Next
      {activation(), ""},
      {press(InputKey::Other), ""},
      {release(InputKey::Esc), ""},
      {press(InputKey::Esc), "F"},
  };
  for (const Click& click : clicks) {
    const ExitOutcome outcome = decision_.decide(click.notice, false);
    // outcomeFrom() gets no log text here, so none of these inputs may log a line.
    EXPECT_EQ(outcome, outcomeFrom(click.expected)) << click.notice.position.x() << "," << click.notice.position.y()
                                                    << " got " << describe(outcome);
  }
}

TEST_F(PresentationExitTest, WithoutToolbarBoundsEveryLeftClickIsNext) {
  // A null rectangle contains no point, so (850, 1010), which lies on the fixture's toolbar, now
  // counts as outside.
  decision_.setToolbarBounds(QRect());
  EXPECT_TRUE(decision_.decide(left(0, 0), false).nextItem);
  EXPECT_TRUE(decision_.decide(left(850, 1010), false).nextItem);
}

}  // namespace
