/*
 * Builds small saver packages from pictures made in memory, writes them out, reads them back and
 * runs SlideLoader on the result. The tests work in two ways. The trace tests collect the loader's
 * log through a fixture whose clock never stands still, and compare the sequence of labels with
 * the steps a kind of item should pass through. The preparation tests run the same item through
 * freshly seeded courses, with and without prepare() before LoadImage(), and compare the composed
 * screens. In both, the first screen is created and the backgrounds built before a loader exists.
 */
#include "slide_loader.h"

#include "../package/package_fixture.h"
#include "hardware_canvas.h"
#include "manual_clock.h"
#include "picture_effects.h"
#include "package_reader.h"
#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <memory>
#include <optional>

using namespace slideshow;
using package::PackageBuilder;

namespace {

// A clock that moves on by 3 ms every time it is read, so every timed step
// takes a measurable while.
class SteppingClock : public platform::Clock {
 public:
  // Two readings differ by at least 3, so a step measured between them can't come out as 0 ms. The
  // first reading is 1003. The counter is mutable because nowMs() is const.
  int64_t nowMs() const override { return now_ += 3; }

 private:
  mutable int64_t now_ = 1000;
};

// The fill is needed: a QImage made from a size and a format starts with undefined pixels.
QImage solid(QSize size, QRgb colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Only the extension and the bytes are set; the other record fields keep their defaults. The
// extension includes its dot.
PackageBuilder::Item item(const QByteArray& bytes, const char* ext) {
  PackageBuilder::Item entry;
  entry.record.Ext = ext;
  entry.data.bytes = bytes;
  entry.data.compress = true;
  return entry;
}

// Expected ahead of the decoding lines, and also when decoding then fails, so these steps come
// before the loader knows whether the picture is usable.
const QStringList kBeforeComposing = {
    "Time taken to copy background canvas: ",
    "Time taken before readbufftofile: ",
    "Time taken to readbufftofile: ",
    "Time taken to set gifbg: ",
};
// Expected once a picture has been decoded and composed, whatever its format.
const QStringList kAfterDecoding = {
    "Time taken before draw to screencopy: ", "Time taken to draw to screencopy: ",
    "Time taken to init ImageFrame: ",         "Time taken to draw overlays: ",
    "Time taken to draw to BufferMain: ",      "Time taken to end LoadImage: ",
};
// Expected for BMP, PPM and still GIF, but not for PNG or an animated GIF.
const QStringList kDrawGraphic = {"Time taken before draw graphic: ", "Time taken to draw graphic: "};

// One test may call traceOf() several times. A call replaces the package, surfaces and
// backgrounds, while the chance, the clock and the file counter carry on from the call before.
class SlideLoaderTest : public ::testing::Test {
 protected:
  // Loads item `index` of a package holding `items`; the trace lines come
  // back without their figures, each checked to be a count of milliseconds.
  QStringList traceOf(const std::vector<PackageBuilder::Item>& items, int index, bool desktopStart = false,
                      bool rebuildBackgrounds = false) {
    PackageBuilder builder;
    builder.items = items;
    // The counter goes up before use, giving saver1.scr, saver2.scr and so on, so the cases of a
    // loop don't overwrite each other's package.
    const QString path = fixture_.write(QStringLiteral("saver%1.scr").arg(++saved_), builder);
    QString error;
    package_ = package::PackageReader::read(path, package::ReadScope::Everything, &error);
    EXPECT_TRUE(package_.has_value()) << error.toStdString();
    // ASSERT_TRUE can't be used in a function that returns a value, so the failure is recorded
    // above and the empty list returned by hand.
    if (!package_) return {};

    surfaces_ = std::make_unique<DisplaySurfaces>();
    surfaces_->createFirstScreen(QRect(0, 0, 64, 48), solid(QSize(64, 48), 0xFF101010),
                                 std::make_unique<NullHardwareCanvas>(), 0);
    BackgroundSettings background;
    background.rebuildEachItem = rebuildBackgrounds;
    backgrounds_ = std::make_unique<BackgroundBuilder>(background, QImage());
    // Runs before the trace list exists, so background lines found in a trace come from the
    // loader's own work.
    SlideLoader::buildBackgrounds(*surfaces_, *backgrounds_, random_, {});

    QStringList lines;
    // "Time taken to end LoadImage: 3" splits into the label, with its colon and space, and the
    // figure 3. A negative figure doesn't match, so its line is kept whole and fails the
    // comparison of labels.
    const QRegularExpression timed(QStringLiteral("^(Time taken [^:]*: )(\\d+)$"));
    SlideLoader loader(*package_, *surfaces_, *backgrounds_, CompositionSettings{}, random_, clock_,
                       [&](const QString& line) {
                         const QRegularExpressionMatch m = timed.match(line);
                         if (!m.hasMatch()) {
                           // A line without a timing, such as the reason an item is not shown, is
                           // kept word for word.
                           lines << line;
                           return;
                         }
                         // toInt() gives 0 for a number too large for an int, so that fails here
                         // as well.
                         EXPECT_GT(m.captured(2).toInt(), 0) << line.toStdString();
                         lines << m.captured(1);
                       });
    const auto desktop = [](int, QSize size) { return solid(size, 0xFF336699); };
    // Kept in the fixture so that a test can look at the outcome after the trace is returned.
    result_ = loader.LoadImage(index, desktopStart, desktop);
    return lines;
  }

  PackageFixture fixture_;
  std::optional<package::SaverPackage> package_;
  std::unique_ptr<DisplaySurfaces> surfaces_;
  std::unique_ptr<BackgroundBuilder> backgrounds_;
  platform::Random random_{3};
  SteppingClock clock_;
  SlideLoader::Result result_;
  int saved_ = 0;
};

TEST_F(SlideLoaderTest, TimesEachStepOfAPictureInOrder) {
  const QSize size(8, 6);
  const QByteArray png = fixtures::encode(solid(size, 0xFFFF0000), "PNG");
  const QByteArray bmp = fixtures::encode(solid(size, 0xFFFF0000), "BMP");
  const QByteArray ppm = fixtures::encode(solid(size, 0xFFFF0000), "PPM");
  // 48 palette indexes, all 1, which picks the red second entry of the two-colour palettes below.
  const std::vector<int> pixels(size_t(size.width() * size.height()), 1);
  const QByteArray stillGif = fixtures::gifFile(size, {0xFF000000, 0xFFFF0000}, {pixels});
  // Two frames are enough to take the animated path, even though they are identical.
  const QByteArray animatedGif = fixtures::gifFile(size, {0xFF000000, 0xFFFF0000}, {pixels, pixels}, 0);

  const QStringList decodedInMemory = {"Time taken to init memimage: "};
  const QStringList generalLoader = {"Time taken before LoadFromFile: ", "Time taken to LoadFromFile: ",
                                     "Time taken to init memimage: "};
  const QStringList gifStart = {"Time taken to init memimage: ", "Time taken before process GIF: "};
  const QStringList gifFrames = {"Time taken to process GIF: ", "Time taken to make GIF transparent: "};
  const struct {
    const char* what;
    PackageBuilder::Item item;
    QStringList decoding;  // the lines between "set gifbg" and "before draw to screencopy"
  } cases[] = {
      {"PNG", item(png, ".PNG"), decodedInMemory},
      {"BMP", item(bmp, ".BMP"), decodedInMemory + kDrawGraphic},
      {"another format", item(ppm, ".PPM"), generalLoader + kDrawGraphic},
      {"still GIF", item(stillGif, ".GIF"), gifStart + kDrawGraphic},
      {"animated GIF", item(animatedGif, ".GIF"), gifStart + gifFrames},
  };
  for (const auto& c : cases) {
    const QStringList lines = traceOf({c.item}, 0);
    EXPECT_TRUE(result_.composed) << c.what;
    // Comparing whole lists catches a missing, extra or misplaced line alike.
    EXPECT_EQ(lines, kBeforeComposing + c.decoding + kAfterDecoding) << c.what << "\n"
                                                                      << lines.join('\n').toStdString();
  }
}

TEST_F(SlideLoaderTest, RenewedBackgroundsAreTimedFirst) {
  const QByteArray png = fixtures::encode(solid(QSize(8, 6), 0xFFFF0000), "PNG");
  const QStringList lines = traceOf({item(png, ".PNG")}, 0, false, true);
  // The two background lines come ahead of the copying of the canvas; the rest is the usual PNG
  // trace.
  const QStringList expected = QStringList{"Time taken before background: ", "Time taken after background: "} +
                               kBeforeComposing + QStringList{"Time taken to init memimage: "} + kAfterDecoding;
  EXPECT_EQ(lines, expected) << lines.join('\n').toStdString();
}

// Not all short paths log the closing line. Without an item, or with a picture that fails to
// decode, the trace just stops; a video and a desktop start do reach the end.
TEST_F(SlideLoaderTest, ShortPathsEndTheirTraceWhereTheyStop) {
  const QByteArray png = fixtures::encode(solid(QSize(8, 6), 0xFFFF0000), "PNG");
  const QString copied = "Time taken to copy background canvas: ";
  const QString ended = "Time taken to end LoadImage: ";
  const struct {
    const char* what;
    std::vector<PackageBuilder::Item> items;
    int index;
    bool desktopStart;
    QStringList expected;
  } cases[] = {
      {"no item", {}, -1, false, {copied}},
      {"desktop start without items", {}, -1, true, {copied}},
      {"desktop start", {item(png, ".PNG")}, 0, true, {copied, "Time taken to draw to BufferMain: ", ended}},
      {"a video", {item("not decoded here", ".WMV")}, 0, false, {copied, ended}},
      {"a picture that cannot be decoded",
       {item("not a picture", ".PNG")},
       0,
       false,
       kBeforeComposing + QStringList{"Item 0 not shown: item 0 cannot be decoded"}},
  };
  for (const auto& c : cases) {
    const QStringList lines = traceOf(c.items, c.index, c.desktopStart);
    EXPECT_EQ(lines, c.expected) << c.what << "\n" << lines.join('\n').toStdString();
  }
}

// A whole slide course for the preparation tests: one 64 x 48 screen, a
// seeded chance and a still clock (a worker reads it too).
struct Course {
  // Two courses made with the same package and settings go through the same steps from the same
  // seed, so they reach their first load with the same chance. That is what makes their screens
  // comparable.
  explicit Course(const package::SaverPackage& package, CompositionSettings settings = {}) {
    surfaces.createFirstScreen(QRect(0, 0, 64, 48), solid(QSize(64, 48), 0xFF101010),
                               std::make_unique<NullHardwareCanvas>(), 0);
    SlideLoader::buildBackgrounds(surfaces, backgrounds, random, {});
    loader = std::make_unique<SlideLoader>(package, surfaces, backgrounds, settings, random, clock,
                                           SlideLoader::Log());
  }
  // A slide that was not composed gives a null image, which the callers check for.
  QImage load(int index) {
    const SlideLoader::Result result = loader->LoadImage(index, false, {});
    return result.composed ? surfaces.screen(result.screen).BufferMain : QImage();
  }

  DisplaySurfaces surfaces;
  BackgroundBuilder backgrounds{BackgroundSettings{}, QImage()};
  platform::Random random{11};
  platform::ManualClock clock{1000};
  // Declared last so that it is destroyed first, while the surfaces, backgrounds, chance and clock
  // handed to it still exist.
  std::unique_ptr<SlideLoader> loader;
};

// The colour changes along both axes, so a shifted or differently scaled picture shows up in a
// comparison. qRgb keeps the low 8 bits: at 64 x 48 the red of x = 63 is 315, stored as 59.
QImage gradient(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x * 5, y * 9, 200 - x * 3));
  }
  return image;
}

TEST_F(SlideLoaderTest, APreparedSlideIsTheFrameComposedWhenItIsShown) {
  PackageBuilder builder;
  const QByteArray png = fixtures::encode(gradient(QSize(40, 24)), "PNG");
  // Every size mode, the random ones included, and one with the white border.
  for (int mode = 0; mode <= 6; ++mode) {
    PackageBuilder::Item entry = item(png, ".png");
    entry.record.SizeMode = mode;
    builder.items.push_back(entry);
  }
  builder.items.push_back(item(png, ".png"));
  builder.items.back().record.ImageFlags = kWhiteBorder;
  QString error;
  const auto package =
      package::PackageReader::read(fixture_.write("prepared.scr", builder), package::ReadScope::Everything, &error);
  ASSERT_TRUE(package.has_value()) << error.toStdString();

  for (int index = 0; index < static_cast<int>(builder.items.size()); ++index) {
    SCOPED_TRACE(index);
    // A new pair of courses for each item: loading several in one course would let earlier draws
    // of chance affect later items.
    Course prepared(*package);
    prepared.loader->prepare(index);
    EXPECT_EQ(prepared.loader->preparedIndex(), index);
    const QImage ahead = prepared.load(index);
    // Showing the slide uses up the preparation.
    EXPECT_EQ(prepared.loader->preparedIndex(), -1);
    Course direct(*package);
    const QImage whenShown = direct.load(index);
    // Two null images compare equal, so without this check a failure on both sides would pass.
    ASSERT_FALSE(whenShown.isNull());
    EXPECT_EQ(ahead, whenShown);
    EXPECT_EQ(prepared.loader->lastComposed().placedRect, direct.loader->lastComposed().placedRect);
  }
}

// With slow motion a slide composed ahead also has its picture padded for
// the kernel, and the screen drawn after that from the padded pixels: the
// screen, ImageFrame and the kernel's picture are those of the slide
// composed when it is shown (whose picture is padded later, on its own).
TEST_F(SlideLoaderTest, APreparedSlideWithSlowMotionHasItsPicturePaddedAsAtTheSlideChange) {
  PackageBuilder builder;
  builder.items.push_back(item(fixtures::encode(gradient(QSize(40, 24)), "PNG"), ".png"));  // fitted
  builder.items.push_back(item(fixtures::encode(gradient(QSize(64, 48)), "PNG"), ".png"));  // the screen's size
  builder.items.back().record.SizeMode = 0;
  builder.items.push_back(item(fixtures::encode(gradient(QSize(40, 24)), "PNG"), ".png"));
  builder.items.back().record.ImageFlags = kWhiteBorder;
  QImage translucent = gradient(QSize(30, 20)).convertToFormat(QImage::Format_ARGB32);
  // Row 3 goes from alpha 0 at the left to 232 at x = 29; the other rows stay opaque. The
  // conversion above is needed because RGB32 holds no alpha.
  for (int x = 0; x < translucent.width(); ++x) translucent.setPixel(x, 3, qRgba(200, 10, x * 8, x * 8));
  builder.items.push_back(item(fixtures::encode(translucent, "PNG"), ".png"));
  QString error;
  const auto package =
      package::PackageReader::read(fixture_.write("motion.scr", builder), package::ReadScope::Everything, &error);
  ASSERT_TRUE(package.has_value()) << error.toStdString();

  for (const bool tilt : {false, true}) {
    CompositionSettings settings;
    settings.slideZoomTilt = tilt;
    settings.slowMotion = true;
    for (int index = 0; index < static_cast<int>(builder.items.size()); ++index) {
      SCOPED_TRACE(testing::Message() << "item " << index << (tilt ? " with tilt" : ""));
      Course prepared(*package, settings);
      prepared.loader->prepare(index);
      const QImage ahead = prepared.load(index);
      const BilinearAffine::PaddedPicture padded = prepared.loader->takeMotionPicture();
      Course direct(*package, settings);
      const QImage whenShown = direct.load(index);
      ASSERT_FALSE(whenShown.isNull());
      EXPECT_EQ(ahead, whenShown);
      EXPECT_TRUE(direct.loader->takeMotionPicture().padded.isNull());  // padded when its motion is readied

      const QImage& shownPicture = direct.surfaces.ImageFrame;
      // The directly shown course has no padded picture to offer, so the expected one is made here
      // from its ImageFrame.
      const BilinearAffine::PaddedPicture expected = BilinearAffine::pad(shownPicture);
      ASSERT_FALSE(padded.padded.isNull());
      EXPECT_EQ(padded.padded, expected.padded);
      EXPECT_EQ(padded.opaqueInside, expected.opaqueInside);
      // ImageFrame is a view of the padded pixels, the same picture premultiplied.
      const QImage& view = prepared.surfaces.ImageFrame;
      // One row plus one 4-byte pixel further on is pixel (1, 1) of the padded picture, just
      // inside its edge. With rows of 168 bytes that is byte 172. Comparing addresses proves the
      // memory is shared, which equal pixels would not; constBits() is used because bits() could
      // detach a copy.
      EXPECT_EQ(view.constBits(), padded.padded.constBits() + padded.padded.bytesPerLine() + 4);
      EXPECT_EQ(view, shownPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
  }
}

// ImageFrame is kept only where something draws the picture again: the slow
// motion, or the slide's end laying it into the next background. A GIF keeps
// it too. Prepared or not, the screen is the same.
TEST_F(SlideLoaderTest, ASlideKeepsImageFrameOnlyWhereSomethingDrawsItAgain) {
  PackageBuilder builder;
  builder.items.push_back(item(fixtures::encode(gradient(QSize(40, 24)), "PNG"), ".png"));
  QString error;
  const auto package =
      package::PackageReader::read(fixture_.write("kept.scr", builder), package::ReadScope::Everything, &error);
  ASSERT_TRUE(package.has_value()) << error.toStdString();
  const struct {
    bool slowMotion, keepPreviousFrame, kept;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
  QImage screen;
  for (const auto& c : cases) {
    for (const bool ahead : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.slowMotion << c.keepPreviousFrame << ahead);
      CompositionSettings settings;
      settings.slowMotion = c.slowMotion;
      settings.keepPreviousFrame = c.keepPreviousFrame;
      Course course(*package, settings);
      if (ahead) course.loader->prepare(0);
      const QImage shown = course.load(0);
      ASSERT_FALSE(shown.isNull());
      // The first of the six runs sets the reference for the others, across settings as well as
      // between prepared and direct.
      if (screen.isNull()) screen = shown;
      EXPECT_EQ(shown, screen);
      EXPECT_EQ(!course.surfaces.ImageFrame.isNull(), c.kept);
      // The flag is the reverse of keeping ImageFrame.
      EXPECT_EQ(course.surfaces.stillAsComposed, !c.kept);
    }
  }
}

TEST_F(SlideLoaderTest, APreparationForAnotherSlideIsDroppedAndTheAskedItemShown) {
  PackageBuilder builder;
  builder.items.push_back(item(fixtures::encode(solid(QSize(20, 10), 0xFFFF0000), "PNG"), ".png"));
  // Red and green items let one pixel at the screen's centre tell which of them was shown.
  builder.items.push_back(item(fixtures::encode(solid(QSize(20, 10), 0xFF00FF00), "PNG"), ".png"));
  QString error;
  const auto package =
      package::PackageReader::read(fixture_.write("dropped.scr", builder), package::ReadScope::Everything, &error);
  ASSERT_TRUE(package.has_value()) << error.toStdString();

  Course course(*package);
  course.loader->prepare(1);
  const QImage shown = course.load(0);  // Back: item 0 instead of the prepared 1
  EXPECT_EQ(shown.pixel(32, 24), 0xFFFF0000u);
  // A screen of another size makes the prepared frame useless too.
  course.loader->prepare(1);
  // Changed between prepare() and the load, so the frame composed for 64 x 48 no longer fits. The
  // load must give 80 x 60, whose centre is (40, 30).
  course.surfaces.screen(0).geometry = QRect(0, 0, 80, 60);
  const QImage resized = course.load(1);
  EXPECT_EQ(resized.size(), QSize(80, 60));
  EXPECT_EQ(resized.pixel(40, 30), 0xFF00FF00u);
}

}  // namespace
