// A fixed set of `saverkit render` and `saverkit transition` frames whose
// pixels are pinned: a change in how the show composes or animates a frame
// shows up here as a changed digest. After an intended change of the
// pictures, run with SAVERKIT_PRINT_FRAME_DIGESTS=1 and take the new table
// only once the frames have been looked at. SAVERKIT_FRAME_CASES_DIR=DIR
// keeps the inputs and writes the command lines to DIR/commands.txt, so that
// another build of saverkit can be run over the same cases.
#include "saverkit_run.h"

#include "../package/package_fixture.h"
#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

namespace {

using package::PackageBuilder;
using namespace fixtures;

struct FrameCase {
  const char* name;
  QStringList arguments;  // without "-o FILE"; inputs named relative to the case folder
};

// The digest of a frame's pixels (as 32-bit ARGB rows).
std::string pixelDigest(const QImage& frame) {
  const QImage pixels = frame.convertToFormat(QImage::Format_ARGB32);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (int y = 0; y < pixels.height(); ++y) {
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(pixels.constScanLine(y)), pixels.width() * 4));
  }
  return hash.result().toHex().left(16).toStdString();
}

PackageBuilder::Item pictureItem(const QByteArray& bytes, const char* ext, int sizeMode) {
  PackageBuilder::Item item;
  item.record.Ext = ext;
  item.record.SizeMode = sizeMode;
  item.data.bytes = bytes;
  return item;
}

// The inputs: two photo-like pictures, and a saver with a JPEG, a PNG with a
// caption, an animated GIF and slow motion with tilt.
void writeInputs(const QDir& dir) {
  photoLike(QSize(160, 90), 3).save(dir.filePath("old.png"));
  photoLike(QSize(160, 90), 11).save(dir.filePath("new.png"));

  PackageBuilder builder;
  builder.header.BackColor = 0x00402000;
  builder.header.BackColor2 = 0x00004080;
  builder.header.GradientStyle = 1;
  builder.header.DefaultSeconds = 5;
  builder.header.SlideZoomPan = true;
  builder.header.SlideZoomTilt = true;
  builder.items.push_back(pictureItem(encode(photoLike(QSize(300, 200), 5), "JPG", 90), ".JPG", 0));
  PackageBuilder::Item captioned = pictureItem(encode(photoLike(QSize(90, 120), 9), "PNG"), ".PNG", 2);
  captioned.record.Caption = "Harbour at dawn";
  captioned.record.LabelPosition = 4;
  captioned.record.LabelX = 8;
  captioned.record.LabelY = 8;
  captioned.record.FontColor = 0x00FFFFFF;
  captioned.record.LabelBackColor = 0x00000000;
  builder.items.push_back(captioned);
  const std::vector<QRgb> palette = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
  std::vector<std::vector<int>> frames;
  for (int f = 0; f < 4; ++f) {
    std::vector<int> indices;
    for (int i = 0; i < 24 * 16; ++i) indices.push_back((i / 24 + i % 24 / 6 + f) % 4);
    frames.push_back(indices);
  }
  builder.items.push_back(pictureItem(gifFile(QSize(24, 16), palette, frames), ".GIF", 1));
  QFile saver(dir.filePath("show.scr"));
  saver.open(QIODevice::WriteOnly);
  saver.write(QByteArray("RUNTIME-STAND-IN") + builder.build());
}

std::vector<FrameCase> frameCases() {
  std::vector<FrameCase> cases;
  for (const char* at : {"0", "1700", "4999"}) {
    for (const char* item : {"0", "1", "2"}) {
      cases.push_back({"render", {"render", "show.scr", "--item", item, "--size", "200x150", "--seed", "4", "--at", at}});
    }
  }
  cases.push_back({"render", {"render", "show.scr", "--item", "1", "--size", "320x180", "--seed", "9"}});
  for (int effect : {0, 1, 5, 9, 10, 12, 14, 21, 23, 27, 33, 34, 43, 47, 57, 61, 63, 65, 68}) {
    for (const char* at : {"300", "1100"}) {
      cases.push_back({"transition",
                       {"transition", "--effect", QString::number(effect), "--old", "old.png", "--new", "new.png",
                        "--duration", "1500", "--at", at, "--fps", "50", "--seed", "2"}});
    }
  }
  return cases;
}

QString caseKey(const FrameCase& c) { return c.arguments.join(' '); }

// Pinned digests, taken from the frames as they were before the show core
// moved out of the window.
const std::map<QString, std::string>& pinnedDigests() {
  static const std::map<QString, std::string> digests = {
#include "frame_regression_digests.inc"
  };
  return digests;
}

TEST(FrameRegression, RenderAndTransitionFramesKeepTheirPixels) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  const QString keep = qEnvironmentVariable("SAVERKIT_FRAME_CASES_DIR");
  const QDir dir(keep.isEmpty() ? temporary.path() : keep);
  if (!keep.isEmpty()) QDir().mkpath(keep);
  writeInputs(dir);
  const bool print = qEnvironmentVariableIsSet("SAVERKIT_PRINT_FRAME_DIGESTS");
  QFile commands(dir.filePath("commands.txt"));
  if (!keep.isEmpty()) commands.open(QIODevice::WriteOnly | QIODevice::Text);

  int index = 0;
  for (const FrameCase& c : frameCases()) {
    const QString output = dir.filePath(QStringLiteral("frame%1.png").arg(index++, 3, 10, QLatin1Char('0')));
    QStringList arguments;
    for (const QString& argument : c.arguments) {
      arguments << (argument.endsWith(".png") || argument.endsWith(".scr") ? dir.filePath(argument) : argument);
    }
    if (commands.isOpen()) commands.write((c.arguments.join(' ') + " -o " + QFileInfo(output).fileName() + "\n").toUtf8());
    const SaverkitResult result = runCommand(arguments + QStringList{"-o", output});
    ASSERT_EQ(result.status, 0) << caseKey(c).toStdString() << ": " << result.err.toStdString();
    const std::string digest = pixelDigest(QImage(output));
    if (print) {
      std::printf("      {\"%s\", \"%s\"},\n", qPrintable(caseKey(c)), digest.c_str());
      continue;
    }
    const auto pinned = pinnedDigests().find(caseKey(c));
    ASSERT_NE(pinned, pinnedDigests().end()) << "no pinned digest for " << caseKey(c).toStdString();
    EXPECT_EQ(digest, pinned->second) << caseKey(c).toStdString();
  }
}

}  // namespace
