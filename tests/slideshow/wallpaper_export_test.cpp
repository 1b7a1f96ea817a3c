/*
 * Exports items of a saver package as the desktop wallpaper and checks both the bitmap written and
 * the desktop commands issued. A test builds a package, loads it through the real reader, and then
 * runs an exporter whose commands go to a recorder. Files stay in a temporary folder: the
 * wallpaper at its top, working copies in a tmp subfolder that should be empty again afterwards.
 * Refused exports are judged by their return value and by the absence of recorded commands.
 */
#include "wallpaper_export.h"

#include "../package/package_fixture.h"
#include "package_reader.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <optional>
#include <vector>

using namespace slideshow;
using package::PackageBuilder;

namespace {

// Records the desktop commands instead of running them.
class RecordingRunner : public platform::CommandRunner {
 public:
  // Answers true without starting a process, so the export carries on while the real desktop
  // settings stay untouched. Joining with single spaces lets a test compare a call as one command
  // line.
  platform::CommandResult run(const QString& program, const QStringList& arguments) override {
    calls.push_back(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
    return {true, {}};
  }
  std::vector<QString> calls;
};

// The bytes are stored compressed, which the test with damaged stored bytes depends on.
PackageBuilder::Item item(const QByteArray& bytes, const char* ext, int sizeMode = -1) {
  PackageBuilder::Item entry;
  entry.record.Ext = ext;
  entry.record.SizeMode = sizeMode;
  entry.data.bytes = bytes;
  entry.data.compress = true;
  return entry;
}

// A file that cannot be opened reads as empty, so a missing wallpaper fails the content checks.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class WallpaperExportTest : public ::testing::Test {
 protected:
  // The desktop is fixed to GNOME because the expected commands are gsettings calls; the value
  // found before is put back in TearDown.
  void SetUp() override {
    previousDesktop_ = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    ASSERT_TRUE(QDir().mkpath(temp_.filePath(QStringLiteral("tmp"))));
  }
  void TearDown() override { qputenv("XDG_CURRENT_DESKTOP", previousDesktop_); }

  const package::SaverPackage& load(const PackageBuilder& builder) {
    const QString path = fixture_.write(QStringLiteral("saver.scr"), builder);
    QString error;
    package_ = package::PackageReader::read(path, package::ReadScope::Everything, &error);
    EXPECT_TRUE(package_.has_value()) << error.toStdString();
    return *package_;
  }

  // Call load() first, since this dereferences package_. Exporters made in one test share runner_,
  // so their calls pile up in one list.
  WallpaperExport exporter() {
    return WallpaperExport(*package_, {temp_.filePath(QStringLiteral("tmp")) + QLatin1Char('/'), wallpaperFile()},
                           runner_, [this](const QString& line) { trace_.push_back(line); });
  }

  QString wallpaperFile() const { return temp_.filePath(QStringLiteral("Screen Saver Wallpaper.bmp")); }
  // Returns the first matching call, or an empty string if there is none. A test that exports
  // several times must clear the calls in between, or it sees the oldest one.
  QString pictureOptionsCall() const {
    for (const QString& call : runner_.calls) {
      if (call.contains(QLatin1String("picture-options"))) return call;
    }
    return {};
  }

  PackageFixture fixture_;
  QTemporaryDir temp_;
  std::optional<package::SaverPackage> package_;
  RecordingRunner runner_;
  std::vector<QString> trace_;
  QByteArray previousDesktop_;
};

TEST_F(WallpaperExportTest, JpegItemBecomesABitmapOfItsOwnSizeWhateverItsSizeMode) {
  struct Case {
    int32_t globalStretch;
    int itemSizeMode;
    const char* options;
  };
  // Only the global mode counts: an item's own SizeMode 1 still centres.
  for (const Case& c : {Case{0, -1, "centered"}, Case{1, -1, "stretched"}, Case{0, 1, "centered"},
                        Case{6, -1, "centered"}}) {
    // Folds both modes into one number for the failure message: -1, 9, 1 and 59 for the four
    // cases, so they stay distinguishable.
    SCOPED_TRACE(c.globalStretch * 10 + c.itemSizeMode);
    runner_.calls.clear();
    PackageBuilder builder;
    builder.items.push_back(
        item(support::encodedPicture(support::solidPicture(QSize(37, 23), 0xFF3366CC), "JPG"), ".jpg", c.itemSizeMode));
    load(builder);
    ASSERT_TRUE(exporter().exportItem(0, c.globalStretch));
    const QByteArray written = readAll(wallpaperFile());
    // The item went in as a JPEG, so the BM signature shows that it was converted and not just
    // copied under a .bmp name.
    ASSERT_TRUE(written.startsWith("BM"));
    const QImage bitmap = QImage::fromData(written, "BMP");
    EXPECT_EQ(bitmap.size(), QSize(37, 23));
    EXPECT_EQ(pictureOptionsCall(),
              QStringLiteral("gsettings set org.gnome.desktop.background picture-options ") + c.options);
    // The temporary copy is gone.
    EXPECT_TRUE(QDir(temp_.filePath(QStringLiteral("tmp"))).isEmpty());
  }
}

// The bytes appended after the picture would be lost if it were decoded and saved again, so
// equality proves a plain copy. The upper-case extension must be recognised as well.
TEST_F(WallpaperExportTest, BmpItemIsCopiedByteForByte) {
  QByteArray bmp = support::encodedPicture(support::solidPicture(QSize(5, 3), 0xFF00FF00), "BMP");
  bmp.append("trailing bytes a converter would drop");
  PackageBuilder builder;
  builder.items.push_back(item(bmp, ".BMP"));
  load(builder);
  ASSERT_TRUE(exporter().exportItem(0, 0));
  EXPECT_EQ(readAll(wallpaperFile()), bmp);
}

TEST_F(WallpaperExportTest, ExportingTwiceOverwritesTheSameFile) {
  PackageBuilder builder;
  builder.items.push_back(item(support::encodedPicture(support::solidPicture(QSize(40, 30), 0xFFFF0000), "PNG"), ".png"));
  builder.items.push_back(item(support::encodedPicture(support::solidPicture(QSize(8, 6), 0xFF0000FF), "PNG"), ".png"));
  load(builder);
  ASSERT_TRUE(exporter().exportItem(0, 0));
  ASSERT_TRUE(exporter().exportItem(1, 0));
  // The pictures differ in size and colour, so 8 x 6 in blue can only be the second. The count
  // takes in files, not folders, so tmp does not add to it.
  const QImage bitmap = QImage::fromData(readAll(wallpaperFile()), "BMP");
  EXPECT_EQ(bitmap.size(), QSize(8, 6));
  EXPECT_EQ(bitmap.pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(QDir(temp_.path()).entryList(QDir::Files).size(), 1);
}

// Nothing reaches the desktop when there is no picture to give it.
TEST_F(WallpaperExportTest, NoPictureTouchesNoDesktopSetting) {
  PackageBuilder builder;
  builder.items.push_back(item(QByteArray("not a jpeg at all"), ".jpg"));
  // Begins with the BM signature, so a check of the first two bytes alone would let it through to
  // the desktop.
  builder.items.push_back(item(QByteArray("BMnot a bitmap"), ".bmp"));
  builder.items.push_back(item(QByteArray("FWS movie"), ".swf"));
  builder.items.push_back(item(QByteArray("RIFF movie"), ".avi"));
  load(builder);
  // The four items have indexes 0 to 3, so -1 and 4 test both sides of the range.
  for (int index : {-1, 0, 1, 2, 3, 4}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(exporter().exportItem(index, 0));
  }
  EXPECT_TRUE(runner_.calls.empty());
  EXPECT_FALSE(QFile::exists(wallpaperFile()));
}

TEST_F(WallpaperExportTest, DamagedStoredBytesTouchNoDesktopSetting) {
  PackageBuilder builder;
  builder.items.push_back(item(support::encodedPicture(support::solidPicture(QSize(40, 30), 0xFFFF0000), "PNG"), ".png"));
  load(builder);
  // The compressed block is overwritten in the file after it was read.
  const package::DataBlock block = package_->itemBlock(0);
  QFile file(package_->filePath);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // Leaves the block's first two bytes alone and overwrites the next eight. The package object was
  // read earlier, so the export can fail only if it goes back to the file for the item's data.
  ASSERT_TRUE(file.seek(block.position + 2));
  file.write(QByteArray(8, '\xFF'));
  file.close();
  EXPECT_FALSE(exporter().exportItem(0, 0));
  EXPECT_TRUE(runner_.calls.empty());
}

// Appended directly to the temporary folder's path, this extension would lead to a file x one
// level up, which is where the test looks.
TEST_F(WallpaperExportTest, AnItemExtensionNeverNamesAPathOutsideTheTemporaryFolder) {
  PackageBuilder builder;
  builder.items.push_back(item(support::encodedPicture(support::solidPicture(QSize(4, 4), 0xFFFF0000), "PNG"), "/../x"));
  load(builder);
  // The result is ignored: the export may succeed or fail, as long as no file lands outside tmp or
  // stays in it.
  exporter().exportItem(0, 0);
  EXPECT_FALSE(QFile::exists(temp_.filePath(QStringLiteral("x"))));
  EXPECT_TRUE(QDir(temp_.filePath(QStringLiteral("tmp"))).isEmpty());
}

}  // namespace
