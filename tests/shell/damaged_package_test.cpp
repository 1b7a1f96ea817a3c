/*
 * Checks the one-line message for a saver whose package cannot be read, with a reason that is
 * plain, empty or spread over lines.
 */
#include "damaged_package.h"

#include <gtest/gtest.h>

namespace {

struct LineCase {
  const char* name;
  const char* failure;
  const char* expected;
};

class DamagedPackageLineTest : public ::testing::TestWithParam<LineCase> {};

// The hosted show's message is exactly one line, whatever the reason says.
TEST_P(DamagedPackageLineTest, IsOneLineNamingTheFileAndTheReason) {
  const QString line = shell::damagedPackageLine(QStringLiteral("/tmp/a.scr"), QString::fromUtf8(GetParam().failure));
  EXPECT_EQ(line.toStdString(), GetParam().expected);
  EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')));
}

// An empty reason drops the parentheses as well. Line breaks are folded: in "bad\r\nheader\n" the
// CR LF pair becomes one space and the break at the end vanishes, which gives "bad header".
INSTANTIATE_TEST_SUITE_P(
    Reasons, DamagedPackageLineTest,
    ::testing::Values(LineCase{"WithReason", "no package trailer",
                               "saver: /tmp/a.scr: the saver's package cannot be read (no package trailer)"},
                      LineCase{"WithoutReason", "", "saver: /tmp/a.scr: the saver's package cannot be read"},
                      LineCase{"ReasonOverLines", "bad\r\nheader\n",
                               "saver: /tmp/a.scr: the saver's package cannot be read (bad header)"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

}  // namespace
