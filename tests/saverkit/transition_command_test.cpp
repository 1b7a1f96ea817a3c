/*
 * Runs the transition command in-process and checks its exit status, its printed text and the
 * frame it writes. The fixture saves a red old picture and a blue new one into a temporary
 * directory, so a single pixel of the output tells which picture was shown. The status is 0 on
 * success, 2 for a command line that cannot be used and 1 for a picture that cannot be read.
 */
#include "saverkit_run.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

namespace {

QImage picture(QSize size, QRgb colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

class TransitionCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    oldPath_ = dir_.filePath("old.png");
    newPath_ = dir_.filePath("new.png");
    outPath_ = dir_.filePath("frame.png");
    ASSERT_TRUE(picture(QSize(100, 60), qRgb(200, 0, 0)).save(oldPath_));
    ASSERT_TRUE(picture(QSize(100, 60), qRgb(0, 0, 200)).save(newPath_));
  }
  // Tests overwrite entries by position: index 4 is the old picture's path and index 12 the frame
  // rate, so a new argument must go at the end.
  QStringList arguments(const QString& effect, const QString& at) const {
    return {"transition", "--effect", effect, "--old", oldPath_, "--new", newPath_, "--duration", "4000",
            "--at", at, "--fps", "50", "-o", outPath_};
  }

  QTemporaryDir dir_;
  QString oldPath_, newPath_, outPath_;
};

TEST_F(TransitionCommand, ListsTheEffectsInCheckListOrder) {
  const SaverkitResult result = runCommand({"transition", "--list"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  const QStringList lines = result.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 120);
  EXPECT_EQ(lines[0], "1\tSlide From Up Left");
  EXPECT_EQ(lines[82], "83\tClock");
  EXPECT_EQ(lines[119], "120\tFade Unfold From Bottom");
}

TEST_F(TransitionCommand, TheCutShowsTheNewPictureAndBeforeItTheOld) {
  ASSERT_EQ(runCommand(arguments("0", "0")).status, 0);
  EXPECT_EQ(QImage(outPath_).pixel(50, 30), qRgb(0, 0, 200));
  // A time before the start, here -5, still gives the old picture; at 0 the cut is already
  // complete.
  ASSERT_EQ(runCommand(arguments("0", "-5")).status, 0);
  EXPECT_EQ(QImage(outPath_).pixel(50, 30), qRgb(200, 0, 0));
}

TEST_F(TransitionCommand, BadCommandLinesAndPictures) {
  EXPECT_EQ(runCommand({"transition", "--effect", "3"}).status, 2);
  QStringList noNumber = arguments("three", "0");
  EXPECT_EQ(runCommand(noNumber).status, 2);
  QStringList zeroFps = arguments("1", "0");
  zeroFps[12] = "0";
  EXPECT_EQ(runCommand(zeroFps).status, 2);
  QStringList missingPicture = arguments("1", "0");
  missingPicture[4] = dir_.filePath("absent.png");
  const SaverkitResult result = runCommand(missingPicture);
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.contains("absent.png")) << result.err.toStdString();
}

}  // namespace
