/*
 * Checks how a reported Windows version is reduced to a small integer code, with a table of
 * hand-built versions and one call that asks the running system. The code depends on platform,
 * major and minor number, and for 9x 4.10 also on the service pack text. A failed query or a
 * combination without a code gives -1.
 */
#include "os_version.h"

#include <gtest/gtest.h>

namespace {

using platform::WindowsVersion;

struct VersionCase {
  const char* name;
  WindowsVersion version;
  int code;
};

// Sets queried, which the QueryFailed row leaves at its default to get -1.
WindowsVersion v(WindowsVersion::Platform platform, int major, int minor, const char* servicePack = "") {
  WindowsVersion version;
  version.queried = true;
  version.platform = platform;
  version.major = major;
  version.minor = minor;
  version.servicePack = QString::fromLatin1(servicePack);
  return version;
}

class OsVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(OsVersionTest, MapsTheReportedVersionToItsCode) {
  EXPECT_EQ(platform::osVersionIdFor(GetParam().version), GetParam().code);
}

// For 9x 4.10, " A " gives 2 but " a " gives 1, so the letter is case-sensitive and the spaces
// around it do not matter. NT 5.2 has no code although 5.1 has, while the NT rows from 6.0 up
// share 7.
INSTANTIATE_TEST_SUITE_P(
    Versions, OsVersionTest,
    ::testing::Values(VersionCase{"QueryFailed", WindowsVersion{}, -1},
                      VersionCase{"Win95", v(WindowsVersion::Win9x, 4, 0), 0},
                      VersionCase{"Win98", v(WindowsVersion::Win9x, 4, 10, " "), 1},
                      VersionCase{"Win98NoServicePackText", v(WindowsVersion::Win9x, 4, 10), 1},
                      VersionCase{"Win98SecondEdition", v(WindowsVersion::Win9x, 4, 10, " A "), 2},
                      VersionCase{"Win98LowerCaseA", v(WindowsVersion::Win9x, 4, 10, " a "), 1},
                      VersionCase{"WinMe", v(WindowsVersion::Win9x, 4, 90), 3},
                      VersionCase{"Unknown9x", v(WindowsVersion::Win9x, 4, 50), -1},
                      VersionCase{"NT351", v(WindowsVersion::WinNT, 3, 51), 4},
                      VersionCase{"NT4", v(WindowsVersion::WinNT, 4, 0), 4},
                      VersionCase{"Win2000", v(WindowsVersion::WinNT, 5, 0), 5},
                      VersionCase{"WinXP", v(WindowsVersion::WinNT, 5, 1, "Service Pack 3"), 6},
                      VersionCase{"NT52", v(WindowsVersion::WinNT, 5, 2), -1},
                      VersionCase{"Vista", v(WindowsVersion::WinNT, 6, 0), 7},
                      VersionCase{"Win81", v(WindowsVersion::WinNT, 6, 3), 7},
                      VersionCase{"Win10", v(WindowsVersion::WinNT, 10, 0), 7},
                      VersionCase{"OtherPlatform", v(WindowsVersion::Other, 6, 1), -1}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

TEST(OsVersionTest, ThisSystemAnswersWithTheCodeOfACurrentWindows) {
  EXPECT_EQ(platform::GetOSVersionId(), 7);
}

}  // namespace
