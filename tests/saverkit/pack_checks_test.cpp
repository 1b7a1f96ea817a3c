/*
 * Runs the saverkit command on small files in a temporary folder and checks its exit status, its
 * exact messages and the savers it writes. A test usually hands a JSON manifest to pack(), which
 * stores it beside the sample pictures and builds out.scr with a stub runtime; inspect() then
 * reads that saver back as JSON, and read() fetches raw bytes for comparison. The tests move from
 * refused values and warnings, through runtimes and round trips by unpack, to savers built from a
 * folder of pictures without a manifest.
 */
#include "runtime_stub.h"
#include "saverkit_run.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with its own folder
// holding just the files of SetUp, and the folder goes away with dir_.
class PackChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write("runtime", runtimeStub());
    write("a.jpg", support::encodedPicture(support::solidPicture(QSize(8, 6), qRgb(200, 0, 0)), "JPEG"));
    write("p.bmp", support::encodedPicture(support::solidPicture(QSize(2, 2), qRgb(0, 0, 200)), "BMP"));
    write("l.png", support::encodedPicture(support::solidPicture(QSize(3, 3), qRgb(0, 200, 0)), "PNG"));
    // Ten bytes that merely start like a WAV file: enough for a sound entry, and useful below as
    // something that is not a picture.
    write("s.wav", "RIFF-sound");
  }

  QString path(const QString& name) const { return dir_.filePath(name); }

  // Makes the parent folders first, so a name such as "photos/B/x.gif" needs no preparation. An
  // existing file is replaced, which lets pack() reuse manifest.json.
  void write(const QString& name, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(path(name)).absolutePath());
    QFile file(path(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
  }

  // A missing file reads as empty, just like an empty one, so two missing files would compare
  // equal. Check the exit status of the command that writes them before comparing outputs.
  QByteArray read(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The manifest and the output have fixed names, so a second call in the same test overwrites
  // both. Rename out.scr first if the earlier saver is still needed.
  SaverkitResult pack(const QByteArray& manifest, const QString& runtime = "runtime") {
    write("manifest.json", manifest);
    return runCommand({"pack", path("manifest.json"), "--runtime", path(runtime), "-o", path("out.scr")});
  }

  // The exit status is not looked at: if the command fails or prints no JSON, the object is empty
  // and its fields read as 0 or "". A check that expects 0 therefore needs a companion that
  // expects something else, such as the number of items.
  QJsonObject inspect(const QString& saver) {
    return QJsonDocument::fromJson(runCommand({"inspect", path(saver), "--json"}).out.toUtf8()).object();
  }

  QTemporaryDir dir_;
};

TEST_F(PackChecksTest, ValuesOutsideTheirRangeNameTheFieldAndTheRange) {
  // The rows sit on both sides of the limits: 1000 seconds packs and 0 does not, effect 120 packs
  // and 121 does not. An item's SizeMode and EffectSpeed also accept -1, while -2 is refused with
  // a message that mentions the exception.
  const struct {
    QByteArray manifest;
    const char* message;  // "" = packs
  } cases[] = {
      {R"({"header": {"DefaultSeconds": 0}})", "header.DefaultSeconds is 0; it must be 1 to 1000"},
      {R"({"header": {"DefaultSeconds": 1000}})", ""},
      {R"({"header": {"DefaultEffectSpeed": 11}})", "header.DefaultEffectSpeed is 11; it must be 1 to 10"},
      {R"({"header": {"DefaultStretch": 7}})", "header.DefaultStretch is 7; it must be 0 to 6"},
      {R"({"header": {"DefaultDisplayOrder": 3}})", "header.DefaultDisplayOrder is 3; it must be 0 to 2"},
      {R"({"header": {"LogoPosition": -1}})", "header.LogoPosition is -1; it must be 0 to 6"},
      {R"({"texts": {"17": [0, 120]}})", ""},
      {R"({"texts": {"17": [1, 121]}})", "texts.17 holds effect 121; effect numbers run from 0 to 120"},
      {R"({"items": [{"file": "a.jpg", "LabelPosition": 7}]})", "items[0].LabelPosition is 7; it must be 0 to 6"},
      {R"({"items": [{"file": "a.jpg", "SizeMode": -1, "EffectSpeed": -1, "Duration": -2}]})", ""},
      {R"({"items": [{"file": "a.jpg"}, {"file": "a.jpg", "SizeMode": -2}]})",
       "items[1].SizeMode is -2; it must be 0 to 6, or -1"},
      {R"({"items": [{"file": "a.jpg", "EffectSpeed": 0}]})", "items[0].EffectSpeed is 0; it must be 1 to 10, or -1"},
      {R"({"items": [{"file": "a.jpg", "Effects": [200]}]})",
       "items[0].Effects holds effect 200; effect numbers run from 0 to 120"},
      {R"({"preview": "a.jpg"})", "the preview is not a BMP picture"},
      {R"({"banner": "s.wav"})", "the banner is not a BMP picture"},
      {R"({"preview": "p.bmp", "banner": "p.bmp"})", ""},
  };
  for (const auto& c : cases) {
    // A row that packs leaves its saver behind; without this removal the next refused row would
    // find that file and fail the check that nothing was written.
    QFile::remove(path("out.scr"));
    const SaverkitResult r = pack(c.manifest);
    if (*c.message == '\0') {
      EXPECT_EQ(r.status, 0) << c.manifest.constData() << r.err.toStdString();
    } else {
      EXPECT_EQ(r.status, 1) << c.manifest.constData();
      // Compares the whole of standard error, so a second message or a missing line end fails as
      // well as a wrong text.
      EXPECT_EQ(r.err, QStringLiteral("saverkit: %1\n").arg(QLatin1String(c.message))) << c.manifest.constData();
      EXPECT_FALSE(QFile::exists(path("out.scr"))) << c.manifest.constData();
    }
  }
}

// The switch turns the refusal into a warning with the same wording, and the value must reach the
// saver unchanged: 7 stays 7 and is not clamped to 2.
TEST_F(PackChecksTest, OutOfRangeValuesCanBePackedOnPurpose) {
  write("manifest.json", R"({"header": {"DefaultDisplayOrder": 7}})");
  // Calls runCommand directly because pack() has no place for an extra switch.
  const SaverkitResult r = runCommand({"pack", path("manifest.json"), "--allow-out-of-range", "--runtime",
                                       path("runtime"), "-o", path("out.scr")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "saverkit: warning: header.DefaultDisplayOrder is 7; it must be 0 to 2\n");
  EXPECT_EQ(inspect("out.scr")["header"].toObject()["DefaultDisplayOrder"].toInt(), 7);
}

// Items are numbered from 0, so the warnings name the second and third entries. The compressed PNG
// draws no warning, which shows that compression does not hide a good picture from the check.
TEST_F(PackChecksTest, ItemsTheRuntimeCannotShowAreWarnings) {
  write("broken.jpg", "not a picture at all");
  const SaverkitResult r = pack(R"({"items": [{"file": "a.jpg"}, {"file": "broken.jpg"}, {"file": "s.wav"},
                                              {"file": "l.png", "compress": true}]})");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "saverkit: warning: item 1 (broken.jpg) is not a picture the runtime can show\n"
                   "saverkit: warning: item 2 (s.wav) is not a picture the runtime can show\n");
  // All four items are counted: a warning does not drop its item.
  EXPECT_EQ(inspect("out.scr")["header"].toObject()["ItemCount"].toInt(), 4);
}

TEST_F(PackChecksTest, TheRuntimeMustBeASaverRuntime) {
  // The literal is split after \x7F because E is a hexadecimal digit and would otherwise be read
  // as part of the escape. The length 27 is that one byte plus the 26 characters that follow.
  write("program", QByteArray("\x7F" "ELF and nothing of a saver", 27));
  write("empty", "");
  const SaverkitResult refused = pack("{}", "program");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, QStringLiteral("saverkit: %1 is not a saver runtime\n").arg(path("program")));
  EXPECT_FALSE(QFile::exists(path("out.scr")));

  // An empty runtime gives the package alone.
  ASSERT_EQ(pack("{}", "empty").status, 0);
  // With no runtime bytes in front, the package size recorded in the header must equal the size of
  // the whole file.
  EXPECT_EQ(inspect("out.scr")["header"].toObject()["PackageSize"].toInt(), read("out.scr").size());
}

TEST_F(PackChecksTest, ASaverGivenAsTheRuntimeLendsOnlyItsRuntime) {
  ASSERT_EQ(pack(R"({"texts": {"0": "Old"}, "items": [{"file": "a.jpg"}, {"file": "l.png"}]})").status, 0);
  // pack() writes to out.scr again, so the first saver has to move away before it can serve as the
  // runtime of the second.
  QFile::rename(path("out.scr"), path("old.scr"));
  const SaverkitResult r = pack(R"({"texts": {"0": "New"}, "items": [{"file": "l.png"}]})", "old.scr");
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, QStringLiteral("saverkit: warning: %1 is a saver already; its package is left out and its "
                                  "runtime alone is used\n")
                       .arg(path("old.scr")));
  const QByteArray saver = read("out.scr");
  const QJsonObject json = inspect("out.scr");
  EXPECT_EQ(json["header"].toObject()["ItemCount"].toInt(), 1);
  EXPECT_EQ(json["texts"][0].toString(), "New");
  // The package lies at the end of the saver, so cutting PackageSize bytes off the right leaves
  // what stands before it. That must be the bare stub; had the old package been carried along, its
  // bytes would show up here.
  EXPECT_EQ(saver.left(saver.size() - json["header"].toObject()["PackageSize"].toInt()), runtimeStub());
}

TEST_F(PackChecksTest, UnpackThenPackGivesTheSameBytes) {
  // Every section: the fuzzing seeds' full package, with pictures that decode.
  const QByteArray full = R"({"header": {"DefaultSeconds": 5, "AllowStandAlone": true, "RssFontName": "Verdana",
                                         "DefaultStretch": 6},
    "texts": {"0": "Seed", "15": "Screen Saver\r\nClose=Zu\r\nA#13B=C", "17": [1, 2, 120],
              "19": "http://127.0.0.1/feed", "1": "\u20ac\u0081 \u00ff"},
    "items": [{"file": "a.jpg", "compress": true, "Caption": "one", "Effects": [115, 3], "EffectSpeed": 2},
              {"file": "a.jpg", "compress": false, "FontName": "DejaVu Sans"}],
    "masks": [{"file": "l.png", "compress": true, "Format": 1}],
    "enterSounds": [{"file": "s.wav", "compress": false}],
    "music": [{"file": "s.wav", "compress": true}, {"file": "s.wav"}],
    "resources": {"o:clock:pos": {"int32": 3}, "o:clock:face": {"file": "l.png"}, "t": {"text": "x"}},
    "flashModule": "s.wav", "preview": "p.bmp", "banner": "p.bmp", "exitBanner": "l.png", "logo": "l.png",
    "backImage": "a.jpg"})";
  ASSERT_EQ(pack(full).status, 0);
  const SaverkitResult unpacked = runCommand({"unpack", path("out.scr"), path("un")});
  ASSERT_EQ(unpacked.status, 0) << unpacked.err.toStdString();
  // Silence matters here: unpack prints a warning when packing again would not restore the same
  // bytes.
  EXPECT_EQ(unpacked.err, "");
  // No --runtime is given, yet the result must equal out.scr, stub included, so the runtime has to
  // come from the unpacked folder.
  const SaverkitResult again = runCommand({"pack", path("un/manifest.json"), "-o", path("again.scr")});
  ASSERT_EQ(again.status, 0) << again.err.toStdString();
  EXPECT_EQ(read("again.scr"), read("out.scr"));
  // Item 0 was packed with compression, so this also shows that unpack writes the original picture
  // and not its compressed form.
  EXPECT_EQ(read("un/item0.jpg"), read("a.jpg"));
  EXPECT_EQ(read("un/runtime"), runtimeStub());
}

TEST_F(PackChecksTest, AResourceListKeepsItsOrderAndAForeignPackageIsNamed) {
  // Resources not in name order survive as a list; a package whose padding
  // the builder would not write cannot come back byte for byte, and unpack says so.
  ASSERT_EQ(pack(R"({"resources": [{"Name": "z", "text": "1"}, {"Name": "a", "int32": 2}]})").status, 0);
  QByteArray saver = read("out.scr");
  // "z" still comes before "a", and inspect shows the name with the spaces that pad it in the
  // package.
  EXPECT_EQ(inspect("out.scr")["resources"].toArray()[0].toObject()["Name"].toString(), "z               ");
  ASSERT_EQ(runCommand({"unpack", path("out.scr"), path("un")}).status, 0);
  ASSERT_EQ(runCommand({"pack", path("un/manifest.json"), "-o", path("again.scr")}).status, 0);
  EXPECT_EQ(read("again.scr"), saver);

  // Counts from the end of the file, where the package ends: the byte changed is 466 from the end,
  // whatever the length of the runtime. The size stays the same, so this one byte is the whole
  // difference.
  saver[saver.size() - 530 + 64] = 'x';  // a header byte the runtime never reads
  write("foreign.scr", saver);
  const SaverkitResult r = runCommand({"unpack", path("foreign.scr"), path("un2")});
  EXPECT_EQ(r.status, 0);
  // Just the start of the warning is compared; the line count below keeps it to a single line. The
  // status stays 0 because the files are still unpacked.
  EXPECT_TRUE(r.err.startsWith("saverkit: warning: packing ")) << r.err.toStdString();
  EXPECT_EQ(r.err.count('\n'), 1);
}

TEST_F(PackChecksTest, PicturesFromFoldersInNameOrderByContent) {
  const QByteArray red = read("a.jpg");
  write("photos/10.jpg", red);
  // PNG bytes under a .jpg name: the saver must list this item as ".png", going by content.
  write("photos/2.jpg", support::encodedPicture(support::solidPicture(QSize(4, 4), qRgb(0, 0, 9)), "PNG"));
  // A 1 x 1 GIF (Qt writes none).
  write("photos/B/x.gif", QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                                     ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                                     35));
  // A video without any extension, recognised by its "ftyp" mark. The literal is split because the
  // f would otherwise be read as part of the \x18 escape, and the length is given because the
  // bytes start with zeros.
  write("photos/a/clip", QByteArray("\0\0\0\x18" "ftypisom", 12) + QByteArray(100, '\0'));
  write("photos/notes.txt", "shopping list");
  // Starts with the JPEG signature but holds no picture, so the signature alone must not be
  // enough. With notes.txt it makes the 2 files of the warning.
  write("photos/broken.jpg", "\xFF\xD8\xFF but nothing more");
  const SaverkitResult r = runCommand({"pack", "--pictures", path("photos"), "-o", path("Holiday.scr"), "--runtime",
                                       path("runtime"), "--seconds", "7"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, "saverkit: warning: 2 files are neither pictures nor videos the saver can show; left out\n");
  const QJsonObject json = inspect("Holiday.scr");
  const QJsonArray items = json["items"].toArray();
  ASSERT_EQ(items.size(), 4);
  // Numbers in names count as numbers, so 2 comes before 10; a folder's own files come before its
  // subfolders; and case is ignored, so a comes before B. Plain byte order would reverse both
  // pairs.
  const char* order[] = {".png", ".jpg", ".mp4", ".gif"};  // 2.jpg (a PNG), 10.jpg, a/clip, B/x.gif
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(items[i]["Ext"].toString(), order[i]) << i;
    EXPECT_EQ(items[i]["PackedSize"].toInt(), 0) << i;
    EXPECT_EQ(items[i]["FontColor"].toInt(), 0xFFFFFF) << i;
  }
  const QJsonObject header = json["header"].toObject();
  EXPECT_EQ(header["DefaultSeconds"].toInt(), 7);
  EXPECT_EQ(header["DefaultDisplayOrder"].toInt(), 1);
  EXPECT_EQ(header["DefaultStretch"].toInt(), 0);
  // No title is given on the command line; text 0 is the output's file name without .scr.
  EXPECT_EQ(json["texts"][0].toString(), "Holiday");
  // Text 17 holds effect numbers as character codes, so this looks for effect 115.
  EXPECT_TRUE(json["texts"][17].toString().contains(QChar(115)));
  EXPECT_EQ(runCommand({"extract", path("Holiday.scr"), "item", "1", "-o", path("x.jpg")}).status, 0);
  EXPECT_EQ(read("x.jpg"), red);
}

// A phone's HEIC photo, made by heif-enc, joins a folder's saver as a HEIC.
TEST_F(PackChecksTest, APhonesHeicPhotoJoinsTheFolder) {
  // Kept outside the phone folder, so that the HEIC is the one file the saver can pick up there.
  write("source.png", support::encodedPicture(support::solidPicture(QSize(64, 48), qRgb(200, 30, 30)), "PNG"));
  QDir().mkpath(path("phone"));
  QProcess encoder;
  encoder.start(QStringLiteral("heif-enc"), {QStringLiteral("-o"), path("phone/IMG_0001"), path("source.png")});
  // waitForFinished also returns false when the program cannot be started. An encoder that fails
  // or takes over a minute skips the test too, since nothing can then be said about saverkit.
  if (!encoder.waitForFinished(60000) || encoder.exitCode() != 0) GTEST_SKIP() << "heif-enc is missing";
  const SaverkitResult r =
      runCommand({"pack", "--pictures", path("phone"), "-o", path("Phone.scr"), "--runtime", path("runtime")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonArray items = inspect("Phone.scr")["items"].toArray();
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]["Ext"].toString(), ".heic");
}

// Status 2 stands for a command line that cannot be used, status 1 for a folder that is missing or
// has nothing to show.
TEST_F(PackChecksTest, PicturesCommandLineMistakes) {
  write("photos/a.jpg", read("a.jpg"));
  write("none/readme.txt", "text");
  const struct {
    QStringList arguments;
    int status;
  } cases[] = {
      {{"--seconds", "0"}, 2},
      {{"--seconds", "ten"}, 2},
      {{"--frame"}, 2},
      {{}, 2},
      {{path("none")}, 1},
      {{path("missing")}, 1},
  };
  for (const auto& c : cases) {
    QStringList arguments = {"pack", "--pictures", "-o", path("o.scr"), "--runtime", path("runtime")};
    // Rows that start with an option get the good photos folder added, so the option is their sole
    // mistake; the others stand as written, and the empty row thus names no folder. The size is
    // tested first because arguments[0] must not be read from an empty list.
    const SaverkitResult r = runCommand(arguments + (c.arguments.size() && c.arguments[0].startsWith("--")
                                                         ? QStringList{path("photos")} + c.arguments
                                                         : c.arguments));
    EXPECT_EQ(r.status, c.status) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  }
}

}  // namespace
