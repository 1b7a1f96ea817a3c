/*
 * Feeds encoded pictures to decodeLogo and whole packages to LoadLogo, then checks pixel format
 * and pixel values. A picture with transparency comes out as premultiplied ARGB and an opaque GIF
 * or JPEG as RGB32, while bytes that cannot be decoded give a null image. LoadLogo works on the
 * package that PackageReader returned, so the package has to be read first.
 */
#include "logo_loader.h"

#include "../package/package_fixture.h"
#include "package_reader.h"
#include "picture_fixtures.h"

#include <gtest/gtest.h>

using namespace slideshow;

namespace {

constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kGreen = 0xFF00FF00u;
constexpr QRgb kBlue = 0xFF0000FFu;

TEST(LoadLogoTest, PngKeepsItsAlpha) {
  QImage picture(2, 1, QImage::Format_ARGB32);
  picture.setPixel(0, 0, qRgba(255, 0, 0, 128));
  picture.setPixel(1, 0, qRgba(0, 0, 255, 0));
  const QImage logo = decodeLogo(fixtures::encode(picture, "png"), ".PNG");
  ASSERT_FALSE(logo.isNull());
  EXPECT_EQ(logo.format(), QImage::Format_ARGB32_Premultiplied);
  // pixel() returns the stored value for this format: red is 255 × 128 ÷ 255 = 128.
  EXPECT_EQ(logo.pixel(0, 0), qRgba(128, 0, 0, 128));  // premultiplied
  EXPECT_EQ(qAlpha(logo.pixel(1, 0)), 0);
}

TEST(LoadLogoTest, TransparentGifPixelsBecomeTransparentBlack) {
  // Entry 1 is the transparent one; entry 2 has the same colour but is an
  // ordinary, opaque pixel of the picture.
  const QByteArray gif = fixtures::gifFile(QSize(3, 1), {kRed, kGreen, kGreen}, {{0, 1, 2}}, 1);
  const QImage logo = decodeLogo(gif, ".gif");
  ASSERT_EQ(logo.size(), QSize(3, 1));
  EXPECT_EQ(logo.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(logo.pixel(0, 0), kRed);
  // Fully zero is what premultiplied alpha 0 requires: leftover green would be added to the frame
  // when blended.
  EXPECT_EQ(logo.pixel(1, 0), 0x00000000u);
  EXPECT_EQ(logo.pixel(2, 0), kGreen);
}

TEST(LoadLogoTest, OtherPicturesAreOpaque) {
  // No transparent entry is named here, so the same kind of file yields the format without alpha.
  const QImage gif = decodeLogo(fixtures::gifFile(QSize(2, 1), {kRed, kBlue}, {{0, 1}}), ".GIF");
  ASSERT_FALSE(gif.isNull());
  EXPECT_EQ(gif.format(), QImage::Format_RGB32);
  EXPECT_EQ(gif.pixel(1, 0), kBlue);

  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(kBlue);
  const QImage jpeg = decodeLogo(fixtures::encode(picture, "jpeg", 95), ".jpg");
  ASSERT_EQ(jpeg.size(), QSize(8, 8));
  EXPECT_EQ(jpeg.format(), QImage::Format_RGB32);

  EXPECT_TRUE(decodeLogo("not a picture", ".png").isNull());
}

TEST(LoadLogoTest, ReadsThePackagesLogoOnce) {
  PackageFixture fixture;
  package::PackageBuilder builder;
  QImage picture(30, 12, QImage::Format_ARGB32);
  picture.fill(qRgba(0, 255, 0, 200));
  builder.logo.bytes = fixtures::encode(picture, "png");
  builder.header.LogoExt = ".png";
  QString error;
  auto withLogo = package::PackageReader::read(fixture.write("logo.scr", builder), package::ReadScope::Everything, &error);
  ASSERT_TRUE(withLogo) << error.toStdString();
  const QImage logo = LoadLogo(*withLogo);
  ASSERT_EQ(logo.size(), QSize(30, 12));
  EXPECT_EQ(qAlpha(logo.pixel(29, 11)), 200);

  // The header still names .png: an extension without bytes is no logo.
  builder.logo = {};
  auto without = package::PackageReader::read(fixture.write("none.scr", builder), package::ReadScope::Everything, &error);
  ASSERT_TRUE(without) << error.toStdString();
  EXPECT_TRUE(LoadLogo(*without).isNull());

  // Bytes that are no picture of the named kind leave the logo out.
  builder.logo.bytes = "garbage";
  auto damaged = package::PackageReader::read(fixture.write("bad.scr", builder), package::ReadScope::Everything, &error);
  // Reading the package succeeds all the same; the damage shows up only when LoadLogo decodes.
  ASSERT_TRUE(damaged) << error.toStdString();
  EXPECT_TRUE(LoadLogo(*damaged).isNull());
}

}  // namespace
