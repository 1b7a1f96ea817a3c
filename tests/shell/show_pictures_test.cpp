/*
 * Checks that the preview picture is loaded from the package in a saver file, and that each
 * failure gives a null image instead of an error.
 */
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
  // The sides differ, so swapped width and height would be noticed.
  builder_.preview.bytes = encoded(solid(64, 48, Qt::green), "BMP");
  const QImage preview = shell::loadPreviewPicture(writeSaver(builder_));
  ASSERT_FALSE(preview.isNull());
  EXPECT_EQ(preview.size(), QSize(64, 48));
  EXPECT_EQ(QColor(preview.pixel(10, 10)), QColor(Qt::green));
}

TEST_F(ShowPicturesTest, PreviewStaysEmptyWithoutAPictureOrPackage) {
  // Four causes, one result: no picture stored, bytes that do not decode, a file without a
  // package, and no file. A caller needs to test only for a null image.
  EXPECT_TRUE(shell::loadPreviewPicture(writeSaver(builder_)).isNull()) << "no preview picture";
  builder_.preview.bytes = "not a bitmap";
  EXPECT_TRUE(shell::loadPreviewPicture(writeSaver(builder_, "bad.scr")).isNull()) << "a damaged picture";
  EXPECT_TRUE(shell::loadPreviewPicture(writeFile("plain.scr", QByteArray(2000, 'r'))).isNull()) << "no package";
  EXPECT_TRUE(shell::loadPreviewPicture(dir_.filePath("missing.scr")).isNull()) << "no file";
}

}  // namespace
