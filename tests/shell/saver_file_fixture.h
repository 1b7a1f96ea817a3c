/*
 * Gives tests real saver files on disk, in a temporary folder that is deleted with the fixture. A
 * test fills a PackageBuilder, writeSaver() builds it and puts it behind the runtime bytes, and
 * the returned path goes to the code under test.
 */
#pragma once

#include "package_builder.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "test_pictures.h"

#include <gtest/gtest.h>

// Saver files for the shell tests: stand-in runtime bytes followed by a
// package written by the same builder as `saverkit pack`.
class SaverFileFixture : public ::testing::Test {
 protected:
  // A derived fixture with its own SetUp has to call this one.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  QString writeSaver(const package::PackageBuilder& builder, const QString& name = QStringLiteral("holiday.scr")) {
    QString error;
    const QByteArray packageBytes = builder.build(&error);
    EXPECT_FALSE(packageBytes.isEmpty()) << error.toStdString();
    // The literal is split because E is a hex digit: unsplit, the escape would run on into "ELF".
    return writeFile(name, QByteArray("\x7f" "ELF stand-in runtime bytes") + packageBytes);
  }

  static QByteArray encoded(const QImage& image, const char* format) { return support::encodedPicture(image, format); }

  static QImage solid(int width, int height, QColor color) {
    return support::solidPicture(QSize(width, height), color.rgb());
  }

  static package::PackageBuilder::Item item(const QByteArray& bytes, const char* ext, bool compress) {
    package::PackageBuilder::Item item;
    item.record.Ext = ext;
    item.data.bytes = bytes;
    item.data.compress = compress;
    return item;
  }

  QTemporaryDir dir_;
};
