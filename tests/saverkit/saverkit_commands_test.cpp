#include "runtime_stub.h"
#include "saverkit_run.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using Result = SaverkitResult;
Result run(const QStringList& arguments) { return runCommand(arguments); }

class SaverkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write("runtime", runtimeStub());
    // One repeated byte gives a compressed block something to gain; the tests expect DataSize 5000
    // with a PackedSize above 0, and all 5000 bytes back from extract.
    write("a.jpg", QByteArray(5000, 'j'));
    write("b.png", "png bytes png bytes png bytes");
    write("s.wav", "wave");
    write("p.bmp", support::encodedPicture(support::solidPicture(QSize(2, 2), qRgb(0, 128, 0)), "BMP"));
    write("face.png", "face");
  }

  QString path(const QString& name) const { return dir_.filePath(name); }

  // WriteOnly truncates, so packing again in the same test replaces the former manifest. The file
  // is closed when `file` goes out of scope, before any command reads it.
  void write(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
  }

  // A file that cannot be opened reads as empty bytes, so output that was not written shows up as
  // a mismatch against any non-empty expectation.
  QByteArray read(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The manifest goes into the same directory as the media, which it names by bare file name.
  Result pack(const QByteArray& manifest) {
    write("manifest.json", manifest);
    return run({"pack", path("manifest.json"), "--runtime", path("runtime"), "-o", path("out.scr")});
  }

  // GoogleTest makes a new fixture for each test and the directory is removed with it, so no test
  // sees another's `out.scr`.
  QTemporaryDir dir_;
};

// The keys under "texts" are slot numbers; a slot takes a string or a list of byte values. In the
// raw literal, \r\n stays a JSON escape until the manifest is parsed. b.png is stored plain as an
// item but compressed as a mask, so both forms of the same bytes are covered.
const QByteArray kManifest = R"({
  "header": {"DefaultSeconds": 8, "DefaultExitESC": true, "RssFontName": "Verdana", "LogoPosition": 4},
  "texts": {"0": "My Saver", "2": "https://example.org", "15": "Screen Saver\r\nClose=Zu", "17": [1, 3, 120]},
  "items": [{"file": "a.jpg", "compress": true, "Caption": "First", "SizeMode": 6, "Effects": [2, 4]},
            {"file": "b.png", "compress": false, "Duration": 3}],
  "masks": [{"file": "b.png", "compress": true, "Format": 1}],
  "enterSounds": [{"file": "s.wav", "compress": false}],
  "music": [{"file": "s.wav", "compress": true}],
  "resources": {"o:clock:face": {"file": "face.png"}, "o:clock:pos": {"int32": 3}, "some:text": {"text": "hello"}},
  "preview": "p.bmp", "logo": "b.png"
})";

}  // namespace

TEST_F(SaverkitTest, PackThenInspect) {
  ASSERT_EQ(pack(kManifest).status, 0);
  EXPECT_TRUE(QFile::permissions(path("out.scr")) & QFileDevice::ExeOwner);
  EXPECT_TRUE(read("out.scr").startsWith("RUNTIME"));

  const Result inspected = run({"inspect", path("out.scr"), "--json"});
  ASSERT_EQ(inspected.status, 0) << inspected.err.toStdString();
  const QJsonObject json = QJsonDocument::fromJson(inspected.out.toUtf8()).object();
  const QJsonObject header = json["header"].toObject();
  EXPECT_EQ(header["DefaultSeconds"].toInt(), 8);
  EXPECT_EQ(header["DefaultExitESC"], QJsonValue(true));
  EXPECT_EQ(header["ItemCount"].toInt(), 2);
  EXPECT_EQ(header["MusicCount"].toInt(), 1);
  EXPECT_EQ(header["LogoExt"].toString(), ".png");
  EXPECT_GT(header["LogoPackedSize"].toInt(), 0);
  // The slot holds the size of the whole finished file, runtime included, so it has to agree with
  // the file on disk.
  EXPECT_EQ(header["FileSizeSlot"].toInt(), read("out.scr").size());
  EXPECT_EQ(header["RssFontName"].toString(), "Verdana");

  const QJsonArray texts = json["texts"].toArray();
  // All 20 slots are listed although the manifest sets four, so a text's position in the array is
  // its slot number.
  ASSERT_EQ(texts.size(), 20);
  EXPECT_EQ(texts[0].toString(), "My Saver");
  // The list [1, 3, 120] becomes three raw bytes; 120 is 0x78.
  EXPECT_EQ(texts[17].toString(), QString::fromLatin1("\x01\x03\x78"));

  const QJsonArray items = json["items"].toArray();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]["Ext"].toString(), ".jpg");
  EXPECT_EQ(items[0]["Caption"].toString(), "First");
  EXPECT_EQ(items[0]["SizeMode"].toInt(), 6);
  EXPECT_EQ(items[0]["DataSize"].toInt(), 5000);
  EXPECT_GT(items[0]["PackedSize"].toInt(), 0);
  // The item packed with "compress": false reports a PackedSize of 0, while DataSize still carries
  // the length.
  EXPECT_EQ(items[1]["PackedSize"].toInt(), 0);
  EXPECT_EQ(items[1]["Duration"].toInt(), 3);
  // No mask was named for this item, which reads back as -1 and not as 0, the index of the first
  // mask.
  EXPECT_EQ(items[1]["MaskIndex"].toInt(), -1);
  EXPECT_EQ(json["music"].toArray()[0].toObject()["DataOffset"].toInt(), 840);
  EXPECT_EQ(json["masks"].toArray()[0].toObject()["Format"].toInt(), 1);
  EXPECT_EQ(json["enterSounds"].toArray()[0].toObject()["Ext"].toString(), ".wav");

  const QJsonArray resources = json["resources"].toArray();
  ASSERT_EQ(resources.size(), 3);
  // The 12-character name comes back with four spaces, 16 characters in all. Extract below takes
  // resource names without the padding.
  EXPECT_EQ(resources[0]["Name"].toString(), "o:clock:face    ");
  EXPECT_EQ(resources[0]["Offset"].toInt(), 0);
  EXPECT_EQ(resources[0]["Size"].toInt(), 4);
  // The pair comes from the second line of text slot 15, "Close=Zu", split at the equals sign.
  EXPECT_EQ(json["captions"].toArray(), (QJsonArray{QJsonArray{"Close", "Zu"}}));
}

TEST_F(SaverkitTest, ExtractWritesEachBlockInflated) {
  ASSERT_EQ(pack(kManifest).status, 0);
  // The int32 resource 3 is expected as four bytes, lowest first. Its length is passed explicitly
  // because the literal contains zero bytes, which would otherwise end it after \x03.
  const struct {
    QStringList what;
    QByteArray expected;
  } cases[] = {
      {{"item", "0"}, QByteArray(5000, 'j')},
      {{"item", "1"}, "png bytes png bytes png bytes"},
      {{"music", "0"}, "wave"},
      {{"mask", "0"}, "png bytes png bytes png bytes"},
      {{"sound", "0"}, "wave"},
      {{"resource", "o:clock:pos"}, QByteArray("\x03\x00\x00\x00", 4)},
      {{"resource", "some:text"}, "hello"},
      {{"preview"}, read("p.bmp")},
      {{"logo"}, "png bytes png bytes png bytes"},
  };
  for (const auto& c : cases) {
    // Without this, a file left by the case before could be taken for this case's output.
    QFile::remove(path("x.bin"));
    const Result r = run(QStringList{"extract", path("out.scr")} + c.what + QStringList{"-o", path("x.bin")});
    EXPECT_EQ(r.status, 0) << c.what.join(' ').toStdString() << r.err.toStdString();
    EXPECT_EQ(read("x.bin"), c.expected) << c.what.join(' ').toStdString();
  }
}

TEST_F(SaverkitTest, ErrorsAreOneLineAndNeverCrash) {
  ASSERT_EQ(pack(kManifest).status, 0);
  QByteArray damaged = read("out.scr");
  // Losing the last byte is enough: both inspect and extract must refuse the file.
  damaged.chop(1);
  write("damaged.scr", damaged);
  const struct {
    QStringList arguments;
    int status;
  } cases[] = {
      {{"inspect", path("runtime"), "--json"}, 1},
      {{"inspect", path("damaged.scr"), "--json"}, 1},
      {{"inspect", path("missing.scr"), "--json"}, 1},
      {{"extract", path("out.scr"), "item", "7", "-o", path("x.bin")}, 1},
      {{"extract", path("out.scr"), "resource", "nothing", "-o", path("x.bin")}, 1},
      {{"extract", path("damaged.scr"), "item", "0", "-o", path("x.bin")}, 1},
      {{"extract", path("out.scr"), "item", "-o", path("x.bin")}, 2},
      {{"frobnicate"}, 2},
      {{}, 2},
  };
  for (const auto& c : cases) {
    const Result r = run(c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments.join(' ').toStdString();
    // The single line is required for status 1; the command-line errors with status 2 are not held
    // to it.
    if (c.status == 1) {
      EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
  }
}

TEST_F(SaverkitTest, ManifestMistakesAreReported) {
  // ItemCount and DataOffset exist but are worked out while packing, so a manifest may not set
  // them. 3000000000 is above 2147483647, the largest signed 32-bit value, and slot 20 is one past
  // the last slot, 19.
  const struct {
    const char* what;
    QByteArray manifest;
  } cases[] = {
      {"computed header field", R"({"header": {"ItemCount": 3}})"},
      {"computed record field", R"({"items": [{"file": "a.jpg", "DataOffset": 5}]})"},
      {"unknown header field", R"({"header": {"Secnds": 3}})"},
      {"unknown manifest key", R"({"itmes": []})"},
      {"missing file", R"({"items": [{"file": "nope.jpg"}]})"},
      {"wrong type", R"({"header": {"AllowStandAlone": 1}})"},
      {"out of range", R"({"header": {"DefaultSeconds": 3000000000}})"},
      {"text too long", R"({"items": [{"file": "a.jpg", "Caption": ")" + QByteArray(251, 'c') + R"("}]})"},
      {"bad slot", R"({"texts": {"20": "x"}})"},
      {"not JSON", "{"},
  };
  for (const auto& c : cases) {
    const Result r = pack(c.manifest);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err.count('\n'), 1) << c.what;
  }
}
