/*
 * Checks that a packed saver can be added to XScreenSaver's settings as a display mode and taken
 * out again without disturbing the rest of the file. SetUp packs a saver into a temporary folder
 * and points a HackPlaces at paths beside it; most tests then write a settings file, call
 * install() or uninstall(), and compare the settings, the link in the hack folder and the XML
 * description on disk. Others exercise XScreenSaverPrograms, the naming rule and the shell quoting
 * directly, and the last goes through the command line with HOME redirected.
 */
#include "hack_installer.h"
#include "saverkit_run.h"
#include "xscreensaver_programs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A settings file as XScreenSaver writes it, with lines around the programs
// list that must come back unchanged.
const QByteArray kSettings =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:10:00\n"
    "mode:\t\tone\n"
    "selected:\t2\n"
    "programs:\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "-\t\t\t\tattraction --root\t\t\t    \\n\\\n"
    "\n"
    "\n"
    "pointerHysteresis:\t10\n"
    "textLiteral:\tXScreenSaver \xe9t\xe9\n";  // Latin-1: not UTF-8

class HackInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(path("home"));
    QDir().mkpath(path("config"));
    QDir().mkpath(path("My Savers"));
    write("runtime", "");  // an empty runtime: the saver is the package alone
    write("a.png", "png bytes");
    // Text 0 becomes the mode's label and text 1 the about text of the description. Both hold
    // characters that need quoting in the settings file or in XML.
    write("manifest.json",
          R"({"texts": {"0": "Holiday \"Photos\"", "1": "Summer <2026> & friends"},
              "items": [{"file": "a.png", "compress": false}]})");
    const auto packed = runCommand({"pack", path("manifest.json"), "--runtime", path("runtime"), "-o", saver()});
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // saver.
    ASSERT_EQ(packed.status, 0) << packed.err.toStdString();
    // These places all lie in the temporary folder, which keeps the tests away from the real
    // settings of whoever runs them. XScreenSaver.ad is only named here; one test creates it.
    places_.settingsFile = path("home/.xscreensaver");
    places_.hackFolder = path("home/.local/share/saverkit/hacks");
    places_.descriptionFolder = path("config");
    places_.applicationDefaults = path("XScreenSaver.ad");
  }

  QString path(const QString& name) const { return dir_.filePath(name); }
  // The blank and the dollar sign are deliberate: the name must survive both the settings entry
  // and the hack naming rule.
  QString saver() const { return path("My Savers/Holiday $1.scr"); }
  // "Holiday $1.scr" in lower case, with the blank and the dollar sign each turned into a hyphen,
  // gives "holiday--1.scr".
  QString link() const { return places_.hackFolder + "/holiday--1.scr"; }

  void write(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    // ASSERT_TRUE leaves only this helper; the calling test carries on after the recorded failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Takes a full path, unlike write(), which resolves its name against the temporary folder.
  QByteArray read(const QString& name) const {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  SaverkitResult install() const { return call(true); }
  SaverkitResult uninstall() const { return call(false); }
  SaverkitResult call(bool install) const {
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    // A new installer for each call carries nothing over in memory, so a repeated install or
    // uninstall has to recognise the earlier one from the files.
    const HackInstaller installer(places_);
    const int status = install ? installer.install(saver(), outStream, errStream)
                               : installer.uninstall(saver(), outStream, errStream);
    return {status, out, err};
  }

  QTemporaryDir dir_;
  HackPlaces places_;
};

TEST_F(HackInstallerTest, InstallAddsOneQuotedEntryAndKeepsEveryOtherLine) {
  write("home/.xscreensaver", kSettings);
  const auto first = install();
  ASSERT_EQ(first.status, 0) << first.err.toStdString();
  // The printed mode number counts from 1: three programs were listed, the new one is entries()[3]
  // and is announced as 4.
  EXPECT_EQ(first.out, "Holiday \"Photos\" is XScreenSaver display mode 4 (xscreensaver-command -select 4)\n");
  EXPECT_TRUE(first.err.isEmpty()) << first.err.toStdString();

  const QByteArray settings = read(places_.settingsFile);
  QByteArray expected = kSettings;
  // The first empty line ends the programs list. Inserting at its first newline puts the new entry
  // after the last program's trailing backslash and leaves that newline to close the new line. The
  // title's double quotes become single ones, as the label itself stands in double quotes.
  expected.insert(expected.indexOf("\n\n"),
                  "\n  \"Holiday 'Photos'\"  \"" + link().toUtf8() + "\" --root  \\n\\");
  EXPECT_EQ(settings, expected);
  EXPECT_TRUE(settings.startsWith("# XScreenSaver Preferences File\ntimeout:\t0:10:00\nmode:\t\tone\nselected:\t2\n"));
  // The byte 0xE9 is not valid UTF-8 here, so reading and writing the file as UTF-8 would damage
  // this line.
  EXPECT_TRUE(settings.endsWith("\npointerHysteresis:\t10\ntextLiteral:\tXScreenSaver \xe9t\xe9\n"));
  // Latin-1 maps each byte to one character, so the parser sees the file without loss.
  XScreenSaverPrograms programs(QString::fromLatin1(settings));
  ASSERT_EQ(programs.entries().size(), 4);
  EXPECT_EQ(programs.entries()[0], "maze --root");
  // The "GL:" prefix and the leading "-" belong to the entry and stay; the padding and the
  // line-ending backslashes do not.
  EXPECT_EQ(programs.entries()[1], "GL: \t\t\t\tsuperquadrics --root");
  EXPECT_EQ(programs.entries()[2], "-\t\t\t\tattraction --root");
  EXPECT_EQ(programs.entries()[3], QString("\"Holiday 'Photos'\"  \"%1\" --root").arg(link()));
  // The link target is compared with the canonical path, in which symbolic links on the way to the
  // temporary folder are resolved.
  EXPECT_EQ(QFileInfo(link()).symLinkTarget(), QFileInfo(saver()).canonicalFilePath());

  // Again: nothing changes, not even the file's bytes.
  const auto second = install();
  ASSERT_EQ(second.status, 0);
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(read(places_.settingsFile), settings);
}

TEST_F(HackInstallerTest, DescriptionNamesTheModeAndCarriesTheAboutText) {
  write("home/.xscreensaver", kSettings);
  ASSERT_EQ(install().status, 0);
  const QByteArray xml = read(path("config/holiday--1.scr.xml"));
  // Here the title keeps its double quotes, escaped for the XML attribute, unlike in the settings
  // entry.
  EXPECT_TRUE(xml.contains("<screensaver name=\"holiday--1.scr\" _label=\"Holiday &quot;Photos&quot;\">")) << xml.data();
  EXPECT_TRUE(xml.contains("<command arg=\"--root\"/>"));
  EXPECT_TRUE(xml.contains("Summer &lt;2026&gt; &amp; friends"));
  // The same bytes must also lie beside the link in the hack folder.
  EXPECT_EQ(read(places_.hackFolder + "/holiday--1.scr.xml"), xml);
}

TEST_F(HackInstallerTest, UninstallGivesBackTheFileAsItWasAndMayBeRepeated) {
  write("home/.xscreensaver", kSettings);
  ASSERT_EQ(install().status, 0);
  const auto removed = uninstall();
  ASSERT_EQ(removed.status, 0) << removed.err.toStdString();
  EXPECT_EQ(removed.out, "Holiday $1.scr is no longer an XScreenSaver display mode\n");
  const QByteArray settings = read(places_.settingsFile);
  // Byte for byte, including "selected: 2": the removed entry had index 3, behind the selected
  // one, so the selection does not move.
  EXPECT_EQ(settings, kSettings);
  EXPECT_FALSE(QFileInfo::exists(link()));
  EXPECT_FALSE(QFileInfo::exists(path("config/holiday--1.scr.xml")));

  const auto again = uninstall();
  EXPECT_EQ(again.status, 0);
  // A repeated uninstall still succeeds; only the message tells that there was nothing to remove.
  EXPECT_EQ(again.out, "Holiday $1.scr was not an XScreenSaver display mode\n");
  EXPECT_EQ(read(places_.settingsFile), settings);
}

TEST_F(HackInstallerTest, RemovingAModeKeepsTheSelectedModeOnItsProgram) {
  struct Case {
    int selected;
    int after;
  };
  // The saver's entry is placed second (index 1) below.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 2}}) {
    // The selection counts from 0 over a, b, c, d, and b is removed. Selected 2 (c) must become 1
    // and 3 (d) become 2, while 0 (a) stays. Selected 1 was b itself; the number stays and now
    // means c.
    XScreenSaverPrograms programs(
        QString("selected:\t%1\nprograms: \\\n a \\n\\\n b \\n\\\n c \\n\\\n d \\n\\\n\n").arg(c.selected));
    programs.remove(1);
    EXPECT_TRUE(programs.text().startsWith(QString("selected:\t%1\n").arg(c.after))) << c.selected;
    EXPECT_EQ(programs.entries(), (QStringList{"a", "c", "d"}));
  }
}

TEST_F(HackInstallerTest, WithoutASettingsFileTheHostsDefaultModesStay) {
  // No settings file exists in this test, so the list starts from the two programs in the
  // application defaults and the saver becomes the third. The "*fade" line must not be carried
  // over.
  write("XScreenSaver.ad",
        "*timeout: 0:10:00\n*programs:\t\\\n\t\tmaze --root \\n\\\n  GL:\t\tgears --root \\n\\\n\n*fade: True\n");
  ASSERT_EQ(install().status, 0);
  const XScreenSaverPrograms programs(QString::fromUtf8(read(places_.settingsFile)));
  ASSERT_EQ(programs.entries().size(), 3);
  EXPECT_EQ(programs.entries()[0], "maze --root");
  EXPECT_EQ(programs.entries()[1], "GL:\t\tgears --root");
  EXPECT_FALSE(read(places_.settingsFile).contains("fade"));
}

TEST_F(HackInstallerTest, TheEntrysCommandIsOneWordForTheShell) {
  // XScreenSaver starts a mode with /bin/sh; the path must arrive whole.
  for (const QString& program : {QString("/tmp/My Savers/holiday.scr"), QString("/tmp/a\"b$HOME`x`\\c.scr"),
                                QString("/tmp/it's here.scr")}) {
    const QString entry = XScreenSaverPrograms::entryFor("Label", program);
    // An entry is the label, two blanks, then the command; "Label" holds no double blank, so the
    // first one found is the separator.
    const QString command = entry.mid(entry.indexOf("  ") + 2);
    QProcess shell;
    // "set --" makes the shell split the command into its positional parameters. With correct
    // quoting $1 is the whole path, with $HOME and the backticks unexpanded, and $2 is --root.
    shell.start("/bin/sh", {"-c", "set -- " + command + "; printf '%s|%s' \"$1\" \"$2\""});
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), program + "|--root") << entry.toStdString();
  }
}

TEST_F(HackInstallerTest, AnUnwritableOrForeignDescriptionIsAWarningNotAFailure) {
  write("home/.xscreensaver", kSettings);
  places_.descriptionFolder = path("no such folder");
  const auto missing = install();
  EXPECT_EQ(missing.status, 0);
  EXPECT_TRUE(missing.err.startsWith("saverkit: the description was not copied to ")) << missing.err.toStdString();
  EXPECT_EQ(missing.err.count('\n'), 1);
  // Three programs plus the saver: the entry is added although the description could not be
  // copied.
  EXPECT_EQ(XScreenSaverPrograms(QString::fromLatin1(read(places_.settingsFile))).entries().size(), 4);

  places_.descriptionFolder = path("config");
  // The first install could not write to this folder, so this file takes the saver's description
  // name before the second install runs. Neither that install nor the uninstall may overwrite or
  // delete it.
  write("config/holiday--1.scr.xml", "<screensaver name=\"someone else\"/>");
  const auto foreign = install();
  EXPECT_EQ(foreign.status, 0);
  EXPECT_TRUE(foreign.err.contains("belongs to another display mode")) << foreign.err.toStdString();
  ASSERT_EQ(uninstall().status, 0);
  EXPECT_EQ(read(path("config/holiday--1.scr.xml")), "<screensaver name=\"someone else\"/>");
}

TEST_F(HackInstallerTest, HackNamesHaveNoBlanks) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/Holiday.scr", "holiday.scr"},     {"/a b/My Photos.scr", "my-photos.scr"},
      {"/a/Show.EXE", "show.scr"},           {"/a/x.y_z-1", "x.y_z-1.scr"},
      {"/a/Ünï cödé.scr", "-n--c-d-.scr"},  {"/a/.scr", "saver.scr"},
  };
  // Letters become lower case, blanks and non-ASCII letters become one hyphen each, and digits,
  // dots, underscores and hyphens stay. The last suffix is replaced by .scr, and a name with
  // nothing before the suffix becomes "saver".
  for (const auto& [saver, name] : cases) EXPECT_EQ(HackInstaller::hackName(saver), name) << saver;
}

TEST_F(HackInstallerTest, CommandLineUsesTheCallersHomeAndNamesWhatIsWrong) {
  const QByteArray home = qgetenv("HOME"), data = qgetenv("XDG_DATA_HOME");
  qputenv("HOME", path("home").toUtf8());
  // With XDG_DATA_HOME unset the data folder falls back to .local/share under HOME, which is where
  // the link is looked for.
  qunsetenv("XDG_DATA_HOME");
  write("home/.xscreensaver", kSettings);
  write("damaged.scr", "not a saver at all");
  const auto installed = runCommand({"install-hack", saver(), "--xscreensaver-config", path("config")});
  // Recorded at once, because the uninstall below removes both files before the expectations run.
  const bool described = QFileInfo::exists(path("config/holiday--1.scr.xml"));
  const bool linked = QFileInfo(path("home/.local/share/saverkit/hacks/holiday--1.scr")).isSymLink();
  const auto damaged = runCommand({"install-hack", path("damaged.scr"), "--xscreensaver-config", path("config")});
  const auto wrong = runCommand({"uninstall-hack"});
  const auto help = runCommand({"install-hack", "--help"});
  const auto removed = runCommand({"uninstall-hack", saver(), "--xscreensaver-config", path("config")});
  // The environment is put back before the first expectation, and no fatal assertion in this body
  // comes earlier, so later tests get their HOME back.
  qputenv("HOME", home);
  // A null value means the variable was not set at the start; it is then left unset and not turned
  // into an empty one.
  if (!data.isNull()) qputenv("XDG_DATA_HOME", data);

  EXPECT_EQ(installed.status, 0) << installed.err.toStdString();
  EXPECT_TRUE(described);
  EXPECT_TRUE(linked);
  // An unreadable saver is a failure of the work, status 1; the missing argument checked below is
  // a usage error, status 2.
  EXPECT_EQ(damaged.status, 1);
  EXPECT_TRUE(damaged.err.startsWith("saverkit: " + path("damaged.scr") + ": ")) << damaged.err.toStdString();
  EXPECT_EQ(damaged.err.count('\n'), 1);
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err, "saverkit uninstall-hack: SAVER is missing (saverkit uninstall-hack --help shows the usage)\n");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.startsWith("usage: saverkit install-hack SAVER"));
  EXPECT_EQ(removed.status, 0);
  EXPECT_EQ(read(path("home/.xscreensaver")).count("holiday--1.scr"), 0);
  EXPECT_FALSE(QFileInfo::exists(path("home/.local/share/saverkit/hacks/holiday--1.scr")));
}

}  // namespace
