#include "run_mode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using shell::RunMode;

// One command line and the choice expected from it. The row's name becomes the test's name, so it
// has to be unique and made of letters, digits or underscores.
struct ModeCase {
  const char* name;
  const char* executable;
  QStringList arguments;
  RunMode mode;
  char16_t switchLetter;  // 0: none
  quint64 parentHandle;
};

class RunModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(RunModeTest, ChoosesTheModeFromExtensionThenSwitch) {
  const ModeCase& c = GetParam();
  // The host's window text is left out here, so these rows depend on the path and the arguments
  // alone.
  const shell::RunModeChoice choice = shell::chooseRunMode(QString::fromUtf8(c.executable), c.arguments);
  EXPECT_EQ(choice.mode, c.mode);
  EXPECT_EQ(choice.switchLetter, c.switchLetter == 0 ? QChar() : QChar(c.switchLetter));
  EXPECT_EQ(choice.parentHandle, c.parentHandle);
}


// The switch is the second character of the first argument, in upper case; the first character is
// dropped unread, so "xs" works like "/s". The handle is the second argument read as plain
// decimal: "/P:1234" with "99" gives 99. Signs, blanks, hex and trailing letters give 0, as does
// 18446744073709551616, one more than 64 bits hold. A presentation still reports the letter and
// handle it ignores. U+00DF and U+017F have upper-case forms made of S, yet must not start the
// saver.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, RunModeTest,
    ::testing::Values(
        // The extension test, compared in upper case, comes before the switch.
        ModeCase{"LowerCaseExe", "/opt/savers/Holiday.exe", {}, RunMode::Presentation, 0, 0},
        ModeCase{"UpperCaseExe", "C:\\Savers\\HOLIDAY.EXE", {}, RunMode::Presentation, 0, 0},
        ModeCase{"ExeIgnoresSaverSwitch", "/opt/Holiday.Exe", {"/s"}, RunMode::Presentation, u'S', 0},
        ModeCase{"ExeIgnoresPreviewSwitch", "/opt/holiday.exe", {"/p", "1234"}, RunMode::Presentation, u'P', 1234},
        ModeCase{"ScrWithSaverSwitch", "/opt/holiday.scr", {"/s"}, RunMode::Saver, u'S', 0},
        ModeCase{"ScrWithoutArguments", "/opt/holiday.scr", {}, RunMode::ConfigBox, 0, 0},
        ModeCase{"NoExtension", "/usr/bin/saver", {"-S"}, RunMode::Saver, u'S', 0},
        ModeCase{"DotInFolderOnly", "/opt/v1.exe/saver", {"/s"}, RunMode::Saver, u'S', 0},
        ModeCase{"DotInWindowsFolderOnly", "C:\\v1.exe\\saver", {"/s"}, RunMode::Saver, u'S', 0},
        ModeCase{"ExeNotLast", "/opt/holiday.exe.scr", {"/s"}, RunMode::Saver, u'S', 0},
        ModeCase{"ExeWithTrailingText", "/opt/holiday.exe2", {"/s"}, RunMode::Saver, u'S', 0},
        // Preview: the handle comes only from a separate second argument.
        ModeCase{"PreviewSlash", "/opt/h.scr", {"/p", "1234"}, RunMode::Preview, u'P', 1234},
        ModeCase{"PreviewDashUpper", "/opt/h.scr", {"-P", "77"}, RunMode::Preview, u'P', 77},
        ModeCase{"PreviewWithColonHandle", "/opt/h.scr", {"/P:1234"}, RunMode::Preview, u'P', 0},
        ModeCase{"PreviewColonAndSecond", "/opt/h.scr", {"/P:1234", "99"}, RunMode::Preview, u'P', 99},
        ModeCase{"PreviewWithoutHandle", "/opt/h.scr", {"/p"}, RunMode::Preview, u'P', 0},
        ModeCase{"PreviewHandleNotANumber", "/opt/h.scr", {"/p", "12ab"}, RunMode::Preview, u'P', 0},
        ModeCase{"PreviewHandleNegative", "/opt/h.scr", {"/p", "-5"}, RunMode::Preview, u'P', 0},
        ModeCase{"PreviewHandleWithBlank", "/opt/h.scr", {"/p", " 12"}, RunMode::Preview, u'P', 0},
        ModeCase{"PreviewHandleHex", "/opt/h.scr", {"/p", "0x1A"}, RunMode::Preview, u'P', 0},
        ModeCase{"PreviewHandleLargest", "/opt/h.scr", {"/p", "18446744073709551615"}, RunMode::Preview, u'P',
                 18446744073709551615ull},
        ModeCase{"PreviewHandleOverflow", "/opt/h.scr", {"/p", "18446744073709551616"}, RunMode::Preview, u'P', 0},
        // Configuration box: no argument, C with or without a handle, anything unknown.
        ModeCase{"ConfigNoArgument", "/opt/h.scr", {}, RunMode::ConfigBox, 0, 0},
        ModeCase{"ConfigC", "/opt/h.scr", {"/c"}, RunMode::ConfigBox, u'C', 0},
        ModeCase{"ConfigCWithColonHandle", "/opt/h.scr", {"/c:5678"}, RunMode::ConfigBox, u'C', 0},
        ModeCase{"ConfigUnknownSwitch", "/opt/h.scr", {"/x"}, RunMode::ConfigBox, u'X', 0},
        ModeCase{"ConfigEmptyFirstArgument", "/opt/h.scr", {""}, RunMode::ConfigBox, 0, 0},
        ModeCase{"ConfigSlashAlone", "/opt/h.scr", {"/"}, RunMode::ConfigBox, 0, 0},
        ModeCase{"LetterWithoutPrefixIsDropped", "/opt/h.scr", {"s"}, RunMode::ConfigBox, 0, 0},
        ModeCase{"AnyPrefixCharacterIsDropped", "/opt/h.scr", {"xs"}, RunMode::Saver, u'S', 0},
        ModeCase{"OnlyTheSecondCharacterCounts", "/opt/h.scr", {"/save"}, RunMode::Saver, u'S', 0},
        ModeCase{"SharpSIsNoSwitch", "/opt/h.scr", {"/\u00DF"}, RunMode::ConfigBox, u'\u00DF', 0},
        ModeCase{"LongSIsNoSwitch", "/opt/h.scr", {"/\u017F"}, RunMode::ConfigBox, u'\u017F', 0},
        // Password change, with its parent handle.
        ModeCase{"Password", "/opt/h.scr", {"/a", "4321"}, RunMode::Password, u'A', 4321},
        ModeCase{"PasswordWithoutHandle", "/opt/h.scr", {"-a"}, RunMode::Password, u'A', 0}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

struct ExtensionCase {
  const char* path;
  const char* extension;
};

// The extension runs from the last dot of the last path component and includes that dot. So
// "name." gives "." but a name without a dot gives nothing, a dot in a folder name does not count,
// and ".exe" is all extension.
TEST(RunModeTest, ExtensionIsTheLastComponentsSuffixInUpperCase) {
  const ExtensionCase cases[] = {
      {"/a/b/name.exe", ".EXE"}, {"name.Scr", ".SCR"},     {"/a/b.c/name", ""}, {"name.", "."},
      {".exe", ".EXE"},          {"/a/archive.tar.exe", ".EXE"}, {"", ""},       {"C:\\x\\y.eXe", ".EXE"},
  };
  for (const ExtensionCase& c : cases) {
    EXPECT_EQ(shell::upperCaseExtension(QString::fromUtf8(c.path)), QString::fromUtf8(c.extension)) << c.path;
  }
}

// Only the mode is set and the rest of the choice keeps its defaults. Running is wider than
// showing the slide show: a preview runs without one, while the configuration box and the password
// change do neither.
TEST(RunModeTest, RunningFlagsFollowTheMode) {
  struct FlagCase {
    RunMode mode;
    bool presentation, preview, slideShow, running;
  };
  const FlagCase cases[] = {
      {RunMode::Presentation, true, false, true, true}, {RunMode::Saver, false, false, true, true},
      {RunMode::Preview, false, true, false, true},     {RunMode::ConfigBox, false, false, false, false},
      {RunMode::Password, false, false, false, false},
  };
  for (const FlagCase& c : cases) {
    shell::RunModeChoice choice;
    choice.mode = c.mode;
    EXPECT_EQ(choice.isPresentation(), c.presentation);
    EXPECT_EQ(choice.isPreview(), c.preview);
    EXPECT_EQ(choice.showsSlideShow(), c.slideShow);
    EXPECT_EQ(choice.isRunning(), c.running);
  }
}

}  // namespace

namespace {

// The conventions of Linux screen-saver hosts.
struct HostCase {
  const char* name;
  QStringList arguments;
  // The window text a host would supply, in decimal or hex; empty means that there is none.
  const char* xscreensaverWindow;
  RunMode mode;
  // True once a host convention is recognized, even if the window number turns out to be unusable.
  bool hosted;
  // The host's window, or 0 if there is no host or its number could not be read.
  quint64 hostWindow;
};

class HostWindowTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostWindowTest, HostConventionsChooseTheHostedShow) {
  const HostCase& c = GetParam();
  // The window text is passed as an argument, so the test neither reads nor changes the
  // environment of its own process.
  const shell::RunModeChoice choice =
      shell::chooseRunMode(QStringLiteral("/usr/bin/saver"), c.arguments, QString::fromLatin1(c.xscreensaverWindow));
  EXPECT_EQ(choice.mode, c.mode);
  EXPECT_EQ(choice.hosted, c.hosted);
  EXPECT_EQ(choice.hostWindow, c.hostWindow);
}

// Unlike the preview handle, a window number may be hex: 0x400007 and 4194311 are the same window.
// A missing or unreadable number still gives a hosted saver, with window 0. The number on the
// command line wins, so 0x10 is used and not 0x20. "-root" takes the window from the text; without
// one it means the ordinary full-screen saver.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, HostWindowTest,
    ::testing::Values(HostCase{"WindowIdDecimal", {"-window-id", "4194311"}, "", RunMode::Saver, true, 4194311},
                      HostCase{"WindowIdHex", {"-window-id", "0x400007"}, "", RunMode::Saver, true, 0x400007},
                      HostCase{"WindowIdBeatsEnvironment", {"-window-id", "0x10"}, "0x20", RunMode::Saver, true, 0x10},
                      HostCase{"WindowIdNotANumber", {"-window-id", "0xzz"}, "", RunMode::Saver, true, 0},
                      HostCase{"WindowIdMissing", {"-window-id"}, "", RunMode::Saver, true, 0},
                      HostCase{"RootUsesEnvironment", {"-root"}, "0x3a00007", RunMode::Saver, true, 0x3a00007},
                      // XScreenSaver 6 passes its modes "--root".
                      HostCase{"DoubleDashRoot", {"--root"}, "0x40000C", RunMode::Saver, true, 0x40000C},
                      HostCase{"DoubleDashWindowId", {"--window-id", "0x400007"}, "", RunMode::Saver, true, 0x400007},
                      HostCase{"EnvironmentAlone", {}, "123", RunMode::Saver, true, 123},
                      HostCase{"RootWithoutHostIsTheFullScreenSaver", {"-root"}, "", RunMode::Saver, false, 0},
                      // A switch of its own wins over a stray variable.
                      HostCase{"ConfigSwitchIgnoresEnvironment", {"/c"}, "123", RunMode::ConfigBox, false, 0},
                      HostCase{"NoHost", {}, "", RunMode::ConfigBox, false, 0}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(RunModeTest, OnlyVersionAloneAsksForTheVersion) {
  EXPECT_TRUE(shell::asksForVersion({"--version"}));
  EXPECT_FALSE(shell::asksForVersion({}));
  EXPECT_FALSE(shell::asksForVersion({"/s", "--version"}));
  EXPECT_FALSE(shell::asksForVersion({"--version", "/s"}));
  EXPECT_FALSE(shell::asksForVersion({"-version"}));
}

}  // namespace
