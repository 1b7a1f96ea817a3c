/*
 * Runs saverkit commands through runCommand and checks what a caller sees: the exit status, the
 * two output streams and the files written. Status 0 means success, 1 that the work itself failed
 * and 2 that the arguments were wrong; argument errors go to standard error and leave standard
 * output empty. Tests that need input pack a small saver through the fixture, pass its path to a
 * command and look at the file the command was told to write.
 */
#include "png_bytes.h"
#include "saverkit_run.h"

#include "../package/package_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

namespace {

using Result = SaverkitResult;

class CommandLineTest : public ::testing::Test {
 protected:
  // A saver with one red picture and none of the optional parts.
  QString saver() {
    package::PackageBuilder builder;
    package::PackageBuilder::Item entry;
    entry.record.Ext = ".PNG";
    entry.record.SizeMode = 1;  // the whole screen
    entry.data.bytes = png(QSize(40, 30), qRgb(255, 0, 0));
    builder.items.push_back(entry);
    return fixture_.write(QStringLiteral("plain.scr"), builder);
  }

  // A file that cannot be opened reads as empty, which then fails the caller's check of the
  // leading bytes.
  QByteArray read(const QString& name) const {
    QFile file(fixture_.path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  PackageFixture fixture_;
};

TEST_F(CommandLineTest, EveryCommandPrintsItsUsageWithHelpAndEndsWithZero) {
  for (const char* command : {"pack", "inspect", "extract", "render", "transition"}) {
    // The last form names a saver this test never makes and omits required options: help has to
    // win over both.
    for (const QStringList& rest : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"x.scr", "--help"}}) {
      const Result r = runCommand(QStringList{command} + rest);
      const std::string line = (command + (" " + rest.join(' '))).toStdString();
      EXPECT_EQ(r.status, 0) << line;
      // The blank after the command name keeps a longer name with the same beginning from
      // matching.
      EXPECT_TRUE(r.out.startsWith(QStringLiteral("usage: saverkit %1 ").arg(command))) << line << r.out.toStdString();
      EXPECT_TRUE(r.err.isEmpty()) << line << r.err.toStdString();
    }
    // "help COMMAND" says the same.
    EXPECT_EQ(runCommand({"help", command}).out, runCommand({command, "--help"}).out);
  }
}

TEST_F(CommandLineTest, VersionAndTheOverallHelpGoToStandardOutput) {
  const Result version = runCommand({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.startsWith("saverkit ") && version.out.count('\n') == 1) << version.out.toStdString();
  const Result help = runCommand({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"pack", "inspect", "extract", "render", "transition"}) {
    EXPECT_TRUE(help.out.contains(QStringLiteral("saverkit %1 ").arg(command))) << command;
  }
  // Without a command the overview is the error.
  const Result none = runCommand({});
  // An empty command line counts as an argument error, so the overview moves to standard error and
  // a pipe reading standard output receives nothing.
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(none.out.isEmpty());
  EXPECT_TRUE(none.err.contains("saverkit --version"));
}

struct ArgumentCase {
  QStringList arguments;
  // Matched as a substring, so a row may pin just the part of the message that matters to it.
  const char* says;  // the part of the one line that names the fault
};

TEST_F(CommandLineTest, AnArgumentErrorIsOneLineNamingWhatIsWrong) {
  const QString s = saver();
  const QString o = fixture_.path("never.png");
  // The manifests and pictures named here are not created, so these faults must be reported before
  // such an input is opened. Where a row has two faults the text also pins the order: "pack
  // m.json" lacks both -o and --runtime, and -o is the one named.
  const std::vector<ArgumentCase> cases = {
      {{"frobnicate"}, "there is no command \"frobnicate\""},
      {{"pack", "m.json", "-o", o, "--runtime"}, "saverkit pack: --runtime needs a value"},
      {{"pack", "m.json"}, "saverkit pack: -o is missing"},
      {{"pack", "m.json", "--runtime", "r", "-o"}, "saverkit pack: -o needs a value"},
      {{"pack", "--runtime", "r", "-o", o}, "saverkit pack: MANIFEST.json is missing"},
      {{"pack", "a.json", "b.json", "--runtime", "r", "-o", o}, "unexpected argument \"b.json\""},
      {{"inspect", s, "--yaml"}, "saverkit inspect: unknown option --yaml"},
      {{"inspect"}, "saverkit inspect: SAVER is missing"},
      {{"extract", s, "preview"}, "saverkit extract: -o is missing"},
      {{"extract", s, "thumbnail", "-o", o}, "there is no part called \"thumbnail\""},
      {{"extract", s, "item", "-o", o}, "saverkit extract: N is missing"},
      {{"extract", s, "item", "one", "-o", o}, "one is not a number"},
      {{"render", s, "--item", "0", "--size", "16x12", "-o", o}, "saverkit render: --seed is missing"},
      {{"render", s, "--item", "0", "--size", "16", "--seed", "1", "-o", o}, "--size 16 is not WxH"},
      {{"render", s, "--item", "0", "--size", "16x12", "--seed", "1", "-o", fixture_.path("f.gif")},
       "a frame is written as .png, .jpg (or .jpeg) or .bmp"},
      {{"render", s, "--item", "0", "--size", "16x12", "--seed", "1", "--colour", "red", "-o", o},
       "unknown option --colour"},
      {{"transition", "--effect", "x", "--old", "a", "--new", "b", "--at", "0", "-o", o},
       "saverkit transition: --effect x is not a number"},
      {{"transition", "--effect", "1", "--new", "b", "--at", "0", "-o", o}, "saverkit transition: --old is missing"},
  };
  for (const ArgumentCase& c : cases) {
    const Result r = runCommand(c.arguments);
    const std::string line = c.arguments.join(' ').toStdString();
    EXPECT_EQ(r.status, 2) << line;
    // Exactly one newline: the usage text must not follow the message.
    EXPECT_EQ(r.err.count('\n'), 1) << line << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << line << " said: " << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << line;
  }
  // One check after the loop is enough for the rows that pass o, since the test never removes the
  // file in between.
  EXPECT_FALSE(QFile::exists(o));
}

TEST_F(CommandLineTest, RenderWritesTheFormatItsSuffixNames) {
  const QString s = saver();
  const struct {
    const char* name;
    QByteArray magic;
    int tolerance;  // JPEG is lossy
  } cases[] = {
      {"frame.png", "\x89PNG", 0}, {"frame.jpg", "\xFF\xD8\xFF", 8}, {"frame.JPEG", "\xFF\xD8\xFF", 8},
      {"frame.bmp", "BM", 0}};
  // The upper-case frame.JPEG shows that the suffix selects the format regardless of case.
  for (const auto& c : cases) {
    const Result r =
        runCommand({"render", s, "--item", "0", "--size", "32x24", "--seed", "1", "-o", fixture_.path(c.name)});
    ASSERT_EQ(r.status, 0) << c.name << r.err.toStdString();
    const QByteArray bytes = read(c.name);
    EXPECT_TRUE(bytes.startsWith(c.magic)) << c.name;
    const QImage frame = QImage::fromData(bytes);
    // Fatal on a mismatch, because reading pixel (16, 12) below needs a decoded image of this
    // size.
    ASSERT_EQ(frame.size(), QSize(32, 24)) << c.name;
    const QRgb middle = frame.pixel(16, 12);
    // Tolerance 8 accepts red down to 247 and green plus blue up to 16; tolerance 0 demands pure
    // red.
    EXPECT_GE(qRed(middle), 255 - c.tolerance) << c.name;
    EXPECT_LE(qGreen(middle) + qBlue(middle), 2 * c.tolerance) << c.name;
  }
}

TEST_F(CommandLineTest, ExtractingAPartTheSaverLacksIsAFailureAndWritesNothing) {
  const QString s = saver();
  // These are valid part names that the one-picture saver has no data for, hence status 1 and not
  // the 2 that an unknown name such as "thumbnail" gets.
  for (const char* part : {"preview", "banner", "exitBanner", "logo", "backImage", "flashModule"}) {
    const Result r = runCommand({"extract", s, part, "-o", fixture_.path("part.bin")});
    EXPECT_EQ(r.status, 1) << part;
    EXPECT_EQ(r.err, QStringLiteral("saverkit: %1 has no %2\n").arg(s, part)) << r.err.toStdString();
    // Catches a command that opens its output before finding out that the part is absent, which
    // would leave an empty file behind.
    EXPECT_FALSE(QFile::exists(fixture_.path("part.bin"))) << part;
  }
}

}  // namespace
