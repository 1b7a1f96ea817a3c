/*
 * Builds small saver packages, runs saverkit render on them and checks the PNG frames, exit
 * statuses and messages that come back. The fixture's constructor fills builder_ with a background
 * and four items; a test may change them, then saver() writes the package and render() draws one
 * item with a given seed into the fixture's folder. Because a change to builder_ has to come
 * before saver(), the tests finish their setup first. Frames are judged by single pixels whose
 * place follows from the item's size mode and the screen size.
 */
#include "png_bytes.h"
#include "saverkit_run.h"

#include "../package/package_fixture.h"
#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

using package::PackageBuilder;

using Result = SaverkitResult;
Result run(const QStringList& arguments) { return runCommand(arguments); }

// The extension is stored as given and need not match the bytes, which the tests of mislabelled
// and undecodable pictures rely on.
PackageBuilder::Item item(const QByteArray& bytes, const char* ext, int sizeMode) {
  PackageBuilder::Item entry;
  entry.record.Ext = ext;
  entry.record.SizeMode = sizeMode;
  entry.data.bytes = bytes;
  entry.data.compress = true;
  return entry;
}

class RenderCommandTest : public ::testing::Test {
 protected:
  RenderCommandTest() {
    // Colours are stored as 0x00BBGGRR, so this one is red 0x60, green 0x40, blue 0x20, the
    // reverse of the qRgb order used for the pictures.
    builder_.header.BackColor = 0x00204060;
    builder_.header.BackColor2 = 0x00A0C0E0;
    builder_.header.GradientStyle = 1;
    builder_.items.push_back(item(png(QSize(40, 30), qRgb(255, 0, 0)), ".PNG", 3));  // random position
    builder_.items.push_back(item(png(QSize(40, 30), qRgb(0, 255, 0)), ".PNG", 1));  // the whole screen
    // Not a picture at all: item 2 is the one the failure test expects render to refuse.
    builder_.items.push_back(item("no picture in here", ".PNG", -1));
    builder_.items.push_back(item(png(QSize(20, 20), qRgb(0, 0, 255)), ".PNG", 2));  // centred
  }

  // The counter gives each package its own name, show1.scr, show2.scr and so on, so a test can
  // save more than once without overwriting.
  QString saver() { return fixture_.write(QStringLiteral("show%1.scr").arg(++saved_), builder_); }

  // The output is a bare name inside the fixture's folder. A seed is required because render
  // rejects a command line without one.
  Result render(const QString& saver, int item, quint32 seed, const QString& output,
                const QString& size = QStringLiteral("160x120")) {
    return run({"render", saver, "--item", QString::number(item), "--size", size, "--seed", QString::number(seed),
                "-o", fixture_.path(output)});
  }

  QByteArray read(const QString& name) const {
    QFile file(fixture_.path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  PackageFixture fixture_;
  PackageBuilder builder_;
  int saved_ = 0;
};

// Colours, gradient and the position of item 0 are all left to chance here, so equal files mean
// that every one of these choices follows from the seed.
TEST_F(RenderCommandTest, SameSeedGivesTheSameFrameAndPrintsNothing) {
  builder_.header.RandomBackColors = true;
  builder_.header.RandomGradient = true;
  const QString path = saver();
  for (const char* name : {"a.png", "b.png"}) {
    const Result result = render(path, 0, 1234, name);
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.isEmpty());
  }
  ASSERT_EQ(render(path, 0, 99, "c.png").status, 0);
  const QByteArray first = read("a.png");
  // read() gives an empty array for a missing file, and two of those would pass the comparison
  // below.
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(first, read("b.png"));
  EXPECT_NE(first, read("c.png"));  // other colours, another place
  EXPECT_EQ(QImage::fromData(first, "PNG").size(), QSize(160, 120));
}

TEST_F(RenderCommandTest, FrameShowsThePictureAndTheBlackDesktop) {
  builder_.header.BackFromDesktop = true;
  const QString path = saver();
  ASSERT_EQ(render(path, 1, 5, "stretched.png").status, 0);
  const QImage stretched = QImage::fromData(read("stretched.png"), "PNG");
  ASSERT_EQ(stretched.size(), QSize(160, 120));
  // The 40 x 30 picture has the same 4:3 shape as the screen, so it covers it up to the opposite
  // corners (0, 0) and (159, 119).
  for (QPoint at : {QPoint(0, 0), QPoint(159, 119), QPoint(80, 60)}) {
    EXPECT_EQ(stretched.pixel(at), qRgb(0, 255, 0));
  }

  ASSERT_EQ(render(path, 3, 5, "centred.png", "100x60").status, 0);
  const QImage centred = QImage::fromData(read("centred.png"), "PNG");
  ASSERT_EQ(centred.size(), QSize(100, 60));
  // A 20 x 20 picture centred on 100 x 60 starts at ((100 - 20) / 2, (60 - 20) / 2) = (40, 20) and
  // ends at (59, 39). These two pixels are its corners, and (39, 20) is the first one outside it
  // on the left.
  EXPECT_EQ(centred.pixel(40, 20), qRgb(0, 0, 255));
  EXPECT_EQ(centred.pixel(59, 39), qRgb(0, 0, 255));
  EXPECT_EQ(centred.pixel(39, 20), qRgb(0, 0, 0));  // a render's desktop is black
  EXPECT_EQ(centred.pixel(0, 0), qRgb(0, 0, 0));
}

TEST_F(RenderCommandTest, PackageBackgroundPictureIsDrawnUnderTheItem) {
  builder_.backImage.bytes = png(QSize(8, 8), qRgb(255, 0, 255));
  builder_.header.BackImageExt = ".PNG";
  builder_.header.BackImagePlacement = 0;  // tiled over the whole background
  ASSERT_EQ(render(saver(), 3, 5, "tiled.png", "100x60").status, 0);
  const QImage frame = QImage::fromData(read("tiled.png"), "PNG");
  ASSERT_EQ(frame.size(), QSize(100, 60));
  EXPECT_EQ(frame.pixel(0, 0), qRgb(255, 0, 255));
  // 100 is not a multiple of 8, so this pixel falls in a tile cut off by the right edge; it shows
  // that the tiling goes on to the last column and row.
  EXPECT_EQ(frame.pixel(99, 59), qRgb(255, 0, 255));
  EXPECT_EQ(frame.pixel(50, 30), qRgb(0, 0, 255));
}

TEST_F(RenderCommandTest, FailuresPrintOneLineAndWriteNothing) {
  const QString good = saver();
  const QString damaged = fixture_.writeFile("damaged.scr", QByteArray(4000, 'x'));
  struct Case {
    QString saver;
    int item;
  };
  // The package has items 0 to 3, so 4 is one past the end. An item number that is well formed but
  // does not exist gives status 1, like a bad file, and not the usage status 2.
  const std::vector<Case> cases = {{damaged, 0},
                                   {fixture_.path("missing.scr"), 0},
                                   {good, 4},
                                   {good, -1},
                                   {good, 2}};  // undecodable
  for (const Case& c : cases) {
    // Every case uses the same output name, so a frame written by mistake is caught at once.
    const Result result = render(c.saver, c.item, 1, "never.png");
    EXPECT_EQ(result.status, 1) << c.item;
    EXPECT_TRUE(result.err.startsWith("saverkit: ")) << result.err.toStdString();
    EXPECT_EQ(result.err.count('\n'), 1) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_FALSE(QFile::exists(fixture_.path("never.png")));
  }
}

// Here the command line itself is at fault, so the status is 2 and the usage is shown. Apart from
// the row without a saver, the rows name a good package, so the mistake in the arguments is what
// gets refused.
TEST_F(RenderCommandTest, MalformedCommandLinesShowTheUsage) {
  const QString path = saver();
  const QString out = fixture_.path("x.png");
  const std::vector<QStringList> lines = {
      {"render", path, "--item", "0", "--size", "160x120", "-o", out},                    // no seed
      {"render", path, "--item", "0", "--size", "160x120", "--seed", "1"},                 // no output
      {"render", path, "--item", "zero", "--size", "160x120", "--seed", "1", "-o", out},
      {"render", path, "--item", "0", "--size", "0x120", "--seed", "1", "-o", out},
      {"render", path, "--item", "0", "--size", "160", "--seed", "1", "-o", out},
      {"render", path, "--item", "0", "--size", "99999x10", "--seed", "1", "-o", out},
      {"render", path, "--item", "0", "--size", "160x120", "--seed", "-1", "-o", out},
      {"render", "--item", "0", "--size", "160x120", "--seed", "1", "-o", out},  // no saver
  };
  for (const QStringList& line : lines) {
    const Result result = run(line);
    EXPECT_EQ(result.status, 2) << line.join(' ').toStdString();
    EXPECT_TRUE(result.err.contains("saverkit render")) << line.join(' ').toStdString();
  }
  // One check after the loop is enough, because a file left by any of the lines would still be
  // there.
  EXPECT_FALSE(QFile::exists(out));
}

}  // namespace

// libpng and libtiff report a damaged picture on standard error themselves;
// those lines go to the trace, so the one line of saverkit's own is all that
// is printed.
TEST_F(RenderCommandTest, DamagedPicturesPrintOnlySaverkitsLine) {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(qRgb(200, 30, 30));
  const auto encoded = [&](const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
  };
  QByteArray png = encoded("png");
  // The signature takes 8 bytes and the IHDR chunk 25, so the next chunk starts at 33 with its 4
  // length bytes, and byte 40 is the last letter of its type. The header stays whole, so the file
  // is still taken for a PNG.
  png[40] = 'x';  // a damaged chunk, then the picture cut short
  png.chop(30);
  QByteArray tiff = encoded("tiff");
  // Starts at 8 to spare the TIFF header, without which the file would not be recognised as a
  // TIFF.
  for (int i = 8; i < 60 && i < tiff.size(); ++i) tiff[i] = char(i * 7);  // a damaged directory
  tiff.chop(20);
  // A GIF whose picture data stop inside its first frame (Qt's reader warns).
  QByteArray gif = fixtures::gifFile({16, 16}, {qRgb(0, 0, 0), qRgb(255, 255, 255)},
                                     {std::vector<int>(256, 1), std::vector<int>(256, 0)});
  // 0x2C introduces an image and belongs to its 10-byte descriptor, so keeping 14 bytes from there
  // leaves almost nothing of the first frame's data.
  gif.truncate(gif.indexOf(char(0x2C)) + 14);
  builder_.items = {item(png, ".PNG", 1), item(tiff, ".TIF", 1), item(gif, ".GIF", 1)};
  const QString damaged = saver();

  // The real standard error goes to a file for the length of the renders.
  const QString errFile = fixture_.path("stderr.txt");
  // Empties the buffer first, so that text from before the test does not land in the file that
  // must stay empty.
  std::fflush(stderr);
  // Keeps a second descriptor for the real standard error; it is the only way back once descriptor
  // 2 points to the file.
  const int saved = ::dup(STDERR_FILENO);
  const int file = ::open(QFile::encodeName(errFile).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Stands before the redirection, so a failure here leaves the test with its standard error still
  // in place.
  ASSERT_GE(file, 0);
  ::dup2(file, STDERR_FILENO);
  ::close(file);
  std::vector<Result> results;
  // Results are only collected here; the checks wait until standard error is restored.
  for (int index : {0, 1, 2}) results.push_back(render(damaged, index, 1, "never.png"));
  // Pushes out what is still buffered while descriptor 2 is the file; later it would go to the
  // real standard error and escape the check.
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);

  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(results[i].status, 1);
    EXPECT_EQ(results[i].err.count('\n'), 1) << results[i].err.toStdString();
  }
  // Qt shows what it could read of the cut GIF: a frame, or saverkit's line.
  EXPECT_EQ(results[2].err.count('\n'), results[2].status == 0 ? 0 : 1) << results[2].err.toStdString();
  EXPECT_EQ(read("stderr.txt"), QByteArray());
}

// The first bytes name the format: a PNG stored as ".jpg" and a JPEG stored
// as ".png" are shown all the same.
TEST_F(RenderCommandTest, MislabelledPicturesAreShown) {
  QImage green(40, 30, QImage::Format_RGB32);
  green.fill(qRgb(0, 255, 0));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  green.save(&buffer, "JPG", 95);
  builder_.items = {item(png(QSize(40, 30), qRgb(255, 0, 0)), ".jpg", 1), item(jpeg, ".png", 1)};
  const QString path = saver();
  ASSERT_EQ(render(path, 0, 5, "png-as-jpg.png").status, 0);
  EXPECT_EQ(QImage::fromData(read("png-as-jpg.png"), "PNG").pixel(80, 60), qRgb(255, 0, 0));
  ASSERT_EQ(render(path, 1, 5, "jpg-as-png.png").status, 0);
  const QRgb shown = QImage::fromData(read("jpg-as-png.png"), "PNG").pixel(80, 60);
  // JPEG is lossy, so pure green may come back slightly off: each channel gets a tolerance of 8,
  // which for green means at least 255 - 8 = 247.
  EXPECT_LE(qRed(shown), 8);
  EXPECT_GE(qGreen(shown), 247);
  EXPECT_LE(qBlue(shown), 8);
}

// A picture the budget refuses is named with the budget's reason, as the
// runtime's trace gives it, not as one that cannot be decoded.
TEST_F(RenderCommandTest, PicturesOverTheBudgetSayWhy) {
  // Colour type 6 at 16 bits has four channels of 2 bytes, hence 8 bytes for each of the row's
  // 10000 pixels.
  const std::vector<QByteArray> rows(1, QByteArray(10000 * 8, '\x7f'));
  const QByteArray wide = fixtures::pngFile({10000, 10000}, 16, 6, rows);  // 1.2 GB once decoded
  builder_.items = {item(wide, ".PNG", 0), item("no picture in here", ".PNG", 0)};
  const QString path = saver();
  const struct {
    int item;
    const char* says;
  } cases[] = {
      {0, "item 0 is over the picture budget: a PNG of 10000 x 10000 needs 1145 MB, more than the 512 MB a picture "
          "may take\n"},
      {1, "item 1 cannot be decoded\n"},
  };
  // Item 1 is the counterpart: bytes that are no picture must keep the plain message, so the two
  // reasons cannot be mixed up.
  for (const auto& c : cases) {
    const Result result = render(path, c.item, 1, "never.png");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.startsWith("saverkit: ")) << result.err.toStdString();
    EXPECT_TRUE(result.err.endsWith(QLatin1String(c.says))) << result.err.toStdString();
    EXPECT_FALSE(QFile::exists(fixture_.path("never.png")));
  }
}
