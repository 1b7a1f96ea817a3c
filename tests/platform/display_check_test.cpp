/*
 * Runs the display check under several settings of three environment variables and compares its
 * reason with the expected text, which is empty when there is nothing to report. Scoped objects
 * set the variables for one case and restore them when it ends, so no case sees the settings of
 * another.
 */
#include "display_check.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Sets (or, with nullopt, removes) one variable for the life of the object.
class ScopedVariable {
 public:
  // The initialisers read the old state before the body changes the variable.
  ScopedVariable(const char* name, std::optional<QByteArray> value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    value ? qputenv(name, *value) : qunsetenv(name);
  }
  // A variable that was unset is removed again, not left behind as an empty one.
  ~ScopedVariable() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
  bool had_;
  QByteArray old_;
};

struct DisplayCase {
  // This becomes part of the test's name, so it must be unique and hold no spaces or punctuation.
  const char* name;
  // In these three fields nullopt removes the variable, while an empty array sets it to nothing.
  std::optional<QByteArray> platform;
  std::optional<QByteArray> display;
  std::optional<QByteArray> wayland;
  QString expected;
};

class DisplayCheckTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayCheckTest, SaysWhyInOneLineOrNothing) {
  const DisplayCase& c = GetParam();
  ScopedVariable platform("QT_QPA_PLATFORM", c.platform);
  ScopedVariable display("DISPLAY", c.display);
  ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
  const QString reason = platform::missingDisplayReason();
  EXPECT_EQ(reason, c.expected);
  EXPECT_FALSE(reason.contains(QLatin1Char('\n')));
}

// Display 987 has no server on a test machine.
INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayCheckTest,
    ::testing::Values(
        DisplayCase{"NoDisplayAtAll", std::nullopt, std::nullopt, std::nullopt,
                    "there is no display: DISPLAY is not set"},
        DisplayCase{"EmptyDisplay", std::nullopt, QByteArray(), std::nullopt,
                    "there is no display: DISPLAY is not set"},
        DisplayCase{"ADisplayWithoutServer", std::nullopt, QByteArray(":987"), std::nullopt,
                    "cannot open the display \":987\""},
        DisplayCase{"XcbChosenWithoutServer", QByteArray("xcb"), QByteArray(":987"), std::nullopt,
                    "cannot open the display \":987\""},
        DisplayCase{"OffscreenNeedsNone", QByteArray("offscreen"), std::nullopt, std::nullopt, ""},
        DisplayCase{"WaylandLeftToQt", std::nullopt, std::nullopt, QByteArray("wayland-0"), ""}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

}  // namespace
