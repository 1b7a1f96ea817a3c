#include "show_pictures.h"

#include "package_reader.h"
#include "saver_file_fixture.h"

#include <gtest/gtest.h>

namespace {

class ShowPicturesTest : public SaverFileFixture {
 protected:
  package::SaverPackage readAll(const QString& path) {
    QString error;
    std::optional<package::SaverPackage> package =
        package::PackageReader::read(path, package::ReadScope::Everything, &error);
    EXPECT_TRUE(package.has_value()) << error.toStdString();
    return package.value_or(package::SaverPackage{});
  }
  package::PackageBuilder builder_;
};

TEST_F(ShowPicturesTest, PreviewPictureIsTheStoredBmp) {
  builder_.preview.bytes = encoded(solid(64, 48, Qt::green), "BMP");
  const QImage preview = shell::loadPreviewPicture(writeSaver(builder_));
  ASSERT_FALSE(preview.isNull());
  EXPECT_EQ(preview.size(), QSize(64, 48));
  EXPECT_EQ(QColor(preview.pixel(10, 10)), QColor(Qt::green));
}

TEST_F(ShowPicturesTest, PreviewStaysEmptyWithoutAPictureOrPackage) {
  EXPECT_TRUE(shell::loadPreviewPicture(writeSaver(builder_)).isNull()) << "no preview picture";
  builder_.preview.bytes = "not a bitmap";
  EXPECT_TRUE(shell::loadPreviewPicture(writeSaver(builder_, "bad.scr")).isNull()) << "a damaged picture";
  EXPECT_TRUE(shell::loadPreviewPicture(writeFile("plain.scr", QByteArray(2000, 'r'))).isNull()) << "no package";
  EXPECT_TRUE(shell::loadPreviewPicture(dir_.filePath("missing.scr")).isNull()) << "no file";
}

TEST_F(ShowPicturesTest, FirstPictureSkipsItemsThatDoNotDecode) {
  builder_.items.push_back(item("garbage, maybe a video", ".avi", false));
  builder_.items.push_back(item(encoded(solid(20, 10, Qt::red), "PNG"), ".png", true));
  builder_.items.push_back(item(encoded(solid(30, 30, Qt::blue), "PNG"), ".png", false));
  const QImage picture = shell::firstPicture(readAll(writeSaver(builder_)));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(20, 10));
  EXPECT_EQ(QColor(picture.pixel(3, 3)), QColor(Qt::red));
}

TEST_F(ShowPicturesTest, FirstPictureReadsADownloadedItemFromItsFile) {
  builder_.items.push_back(item("no picture", ".txt", false));
  package::SaverPackage package = readAll(writeSaver(builder_));
  package.items.push_back(package::TSaverItem{});
  package.extraItems.push_back({writeFile("download.png", encoded(solid(8, 6, Qt::yellow), "PNG"))});
  const QImage picture = shell::firstPicture(package);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(8, 6));
}

TEST_F(ShowPicturesTest, NoPictureAtAll) {
  EXPECT_TRUE(shell::firstPicture(readAll(writeSaver(builder_))).isNull()) << "no items";
  builder_.items.push_back(item("text", ".txt", true));
  package::SaverPackage package = readAll(writeSaver(builder_, "text.scr"));
  package.items.push_back(package::TSaverItem{});
  package.extraItems.push_back({dir_.filePath("deleted.png")});
  EXPECT_TRUE(shell::firstPicture(package).isNull());
}

}  // namespace
