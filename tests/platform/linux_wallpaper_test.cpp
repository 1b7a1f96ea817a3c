/*
 * Runs setLinuxWallpaper against a runner that records each command instead of starting it, and
 * compares program and arguments with what each desktop expects. The GSettings desktops and Plasma
 * are sent their commands straight away, whereas XFCE is first asked for its properties and the
 * answer decides what follows. Desktop detection and the cleaning of folder names are checked
 * separately with tables of names.
 */
#include "linux_wallpaper.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <vector>

using namespace platform;

namespace {

// Records every call; answers XFCE's listing with `listing`.
class RecordingRunner : public CommandRunner {
 public:
  // Puts the program in front of its arguments, so a whole command compares as one list. A command
  // with -l gets the canned listing and its status; the others succeed with no output.
  CommandResult run(const QString& program, const QStringList& arguments) override {
    calls.push_back(QStringList{program} + arguments);
    if (arguments.contains(QStringLiteral("-l"))) return {listingOk, listing};
    return {true, {}};
  }
  std::vector<QStringList> calls;
  QByteArray listing;
  bool listingOk = true;
};

// The spaces and quotes show which form a desktop receives: the plain path here, or the address
// below with %20 and %22 in their place.
const QString kFile = QStringLiteral("/home/u/.local/share/Vantorix/My \"Saver\"/Screen Saver Wallpaper.bmp");
const QString kUri = QStringLiteral("file:///home/u/.local/share/Vantorix/My%20%22Saver%22/Screen%20Saver%20Wallpaper.bmp");

TEST(LinuxWallpaperTest, DesktopIsChosenFromXdgCurrentDesktop) {
  // The value can be a colon-separated list: ubuntu:GNOME matches on its second part, while
  // Budgie:GNOME must give Budgie although GNOME is listed too.
  const std::vector<std::pair<const char*, LinuxDesktop>> cases = {
      {"GNOME", LinuxDesktop::Gnome},        {"ubuntu:GNOME", LinuxDesktop::Gnome},
      {"X-Cinnamon", LinuxDesktop::Cinnamon}, {"MATE", LinuxDesktop::Mate},
      {"Budgie:GNOME", LinuxDesktop::Budgie}, {"KDE", LinuxDesktop::Plasma},
      {"XFCE", LinuxDesktop::Xfce},           {"", LinuxDesktop::Unknown},
      {"LXQt", LinuxDesktop::Unknown},        {"sway:wlroots", LinuxDesktop::Unknown},
  };
  for (const auto& [name, desktop] : cases) EXPECT_EQ(linuxDesktopFromXdg(QString::fromLatin1(name)), desktop) << name;
}

TEST(LinuxWallpaperTest, GsettingsDesktopsGetTheirOwnKeys) {
  struct Case {
    LinuxDesktop desktop;
    WallpaperStyle style;
    std::vector<QStringList> calls;
  };
  const QString g = QStringLiteral("gsettings");
  const QString set = QStringLiteral("set");
  const QString gnome = QStringLiteral("org.gnome.desktop.background");
  const QString cinnamon = QStringLiteral("org.cinnamon.desktop.background");
  const QString mate = QStringLiteral("org.mate.background");
  // GNOME and Budgie share one schema and also get the address for the dark style. Cinnamon gets
  // no dark key, and MATE takes a plain path in picture-filename instead of an address. The order
  // of the commands is part of the comparison.
  const std::vector<Case> cases = {
      {LinuxDesktop::Gnome, WallpaperStyle::Centred,
       {{g, set, gnome, "picture-uri", kUri}, {g, set, gnome, "picture-options", "centered"},
        {g, set, gnome, "picture-uri-dark", kUri}}},
      {LinuxDesktop::Budgie, WallpaperStyle::Stretched,
       {{g, set, gnome, "picture-uri", kUri}, {g, set, gnome, "picture-options", "stretched"},
        {g, set, gnome, "picture-uri-dark", kUri}}},
      {LinuxDesktop::Cinnamon, WallpaperStyle::Stretched,
       {{g, set, cinnamon, "picture-uri", kUri}, {g, set, cinnamon, "picture-options", "stretched"}}},
      {LinuxDesktop::Mate, WallpaperStyle::Centred,
       {{g, set, mate, "picture-filename", kFile}, {g, set, mate, "picture-options", "centered"}}},
  };
  for (const Case& c : cases) {
    RecordingRunner runner;
    EXPECT_TRUE(setLinuxWallpaper(c.desktop, kFile, c.style, runner, {}));
    EXPECT_EQ(runner.calls, c.calls) << int(c.desktop);
  }
}

TEST(LinuxWallpaperTest, PlasmaIsToldThroughItsScriptingInterface) {
  // The fill mode is a number inside the script text, 6 for centred and 0 for stretched. The
  // searched text includes the end of the property name, so the same digit elsewhere in the script
  // does not count.
  for (const auto& [style, fill] : {std::pair{WallpaperStyle::Centred, "FillMode\", 6"},
                                    std::pair{WallpaperStyle::Stretched, "FillMode\", 0"}}) {
    RecordingRunner runner;
    EXPECT_TRUE(setLinuxWallpaper(LinuxDesktop::Plasma, kFile, style, runner, {}));
    // The size checks stop the test at once because the lines below index into the call.
    ASSERT_EQ(runner.calls.size(), 1u);
    const QStringList& call = runner.calls[0];
    ASSERT_EQ(call.size(), 7);
    EXPECT_EQ(call.mid(0, 6), (QStringList{"dbus-send", "--session", "--dest=org.kde.plasmashell",
                                           "--type=method_call", "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript"}));
    EXPECT_TRUE(call[6].startsWith(QLatin1String("string:var all = desktops();")));
    // The path is percent-encoded in the address: no quote ends the script's string early.
    EXPECT_TRUE(call[6].contains(QStringLiteral("writeConfig(\"Image\", \"") + kUri + QStringLiteral("\")")));
    EXPECT_TRUE(call[6].contains(QLatin1String(fill)));
  }
}

TEST(LinuxWallpaperTest, XfceSetsEveryListedMonitorAndWorkspace) {
  RecordingRunner runner;
  // Each last-image line leads to two commands, one for the picture and one for the image-style
  // beside it. The second monitor lists no image-style and still gets one, which -n lets
  // xfconf-query create. The other two lines lead to nothing themselves, so the four lines give
  // one listing and four settings.
  runner.listing =
      "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
      "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n"
      "/backdrop/screen0/monitoreDP-1/workspace1/last-image\n"
      "/desktop-icons/style\n";
  EXPECT_TRUE(setLinuxWallpaper(LinuxDesktop::Xfce, kFile, WallpaperStyle::Stretched, runner, {}));
  const QString q = QStringLiteral("xfconf-query");
  const QString c = QStringLiteral("-c");
  const QString ch = QStringLiteral("xfce4-desktop");
  const std::vector<QStringList> expected = {
      {q, c, ch, "-l"},
      {q, c, ch, "-p", "/backdrop/screen0/monitorHDMI-1/workspace0/last-image", "-s", kFile},
      {q, c, ch, "-p", "/backdrop/screen0/monitorHDMI-1/workspace0/image-style", "-n", "-t", "int", "-s", "3"},
      {q, c, ch, "-p", "/backdrop/screen0/monitoreDP-1/workspace1/last-image", "-s", kFile},
      {q, c, ch, "-p", "/backdrop/screen0/monitoreDP-1/workspace1/image-style", "-n", "-t", "int", "-s", "3"},
  };
  EXPECT_EQ(runner.calls, expected);

  RecordingRunner broken;
  broken.listingOk = false;
  EXPECT_FALSE(setLinuxWallpaper(LinuxDesktop::Xfce, kFile, WallpaperStyle::Centred, broken, {}));
  // Once the listing has failed, no setting may follow it.
  EXPECT_EQ(broken.calls.size(), 1u);
}

TEST(LinuxWallpaperTest, UnknownDesktopOnlyTraces) {
  RecordingRunner runner;
  std::vector<QString> trace;
  EXPECT_FALSE(setLinuxWallpaper(LinuxDesktop::Unknown, kFile, WallpaperStyle::Centred, runner,
                                 [&](const QString& line) { trace.push_back(line); }));
  EXPECT_TRUE(runner.calls.empty());
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_TRUE(trace[0].contains(kFile));
}

TEST(LinuxWallpaperTest, SaverNamesStayOneFolderName) {
  // Slashes, backslashes, colons and line breaks each become an underscore, so ../../etc turns
  // into the single name .._.._etc. The names . and .. contain none of these but still mean a
  // folder, so they are replaced as a whole.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"My Saver", "My Saver"}, {"../../etc", ".._.._etc"}, {"..", "_"}, {".", "_"},
      {"", "_"},                {"a/b\\c:d", "a_b_c_d"},     {"x\ny", "x_y"},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(safeFolderName(QString::fromLatin1(name)), QLatin1String(safe));
}

}  // namespace
