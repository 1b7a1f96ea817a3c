/*
 * Checks the logo and label that OverlayLayers holds ready as bitmaps and blends over a frame. The
 * logo is set once and placed again for a new frame size; the label is rebuilt for an item and a
 * frame size, and is emptied when there is no caption. Both then go out by two routes, drawn into
 * an image by drawStaticOverlays or uploaded to a canvas by publishTextures. The last test runs
 * the layers inside FrameComposer, where composing an item updates the label and paints both.
 */
#include "overlay_layers.h"

#include "../package/package_fixture.h"
#include "frame_composer.h"
#include "package_reader.h"
#include "picture_fixtures.h"
#include "position_kind.h"
#include "recording_canvas.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace slideshow;

namespace {

constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kBlue = 0xFF0000FFu;
constexpr QRgb kGrey = 0xFF808080u;

QImage solid(QSize size, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
  return support::solidPicture(size, colour, format);
}

// A frame with something under the overlays worth blending over.
QImage patterned(QSize size) {
  // The three channels vary at different rates, so a blend that is shifted or wrong in one channel
  // is unlikely to match by chance; the mask wraps the values into a byte.
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
  }
  return image;
}

// Compares colour channels and leaves alpha out. `b` is read at the coordinates of `a`, so it must
// be at least as large.
int largestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return largest;
}

LabelText caption(const char* text) {
  LabelText label;
  label.text = QString::fromLatin1(text);
  label.fontColour = 0xFFFFFF00u;
  label.backColour = kBlue;
  return label;
}

// ---- The logo ----

struct LogoCase {
  const char* name;
  int position;
  int marginX;
  int marginY;
  QPoint expected;
};

std::ostream& operator<<(std::ostream& out, const LogoCase& c) { return out << c.name; }

class OverlayLogoTest : public ::testing::TestWithParam<LogoCase> {};

TEST_P(OverlayLogoTest, SitsAtItsPlaceAndCoversOnlyItsRectangle) {
  const LogoCase& c = GetParam();
  OverlayLayers layers;
  // setLogo takes the picture and its margins; the bounds need placeLogo as well, because the
  // position depends on the frame size.
  layers.setLogo(solid({20, 10}, kRed), {c.position, c.marginX, c.marginY});
  layers.placeLogo(QSize(200, 100));
  EXPECT_EQ(layers.logo().GetBounds(), QRect(c.expected, QSize(20, 10)));

  QImage frame = solid({200, 100}, kGrey);
  layers.drawStaticOverlays(frame);
  const QRect logo(c.expected, QSize(20, 10));
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) ASSERT_EQ(frame.pixel(x, y), logo.contains(x, y) ? kRed : kGrey) << x << "," << y;
  }
}

// Margins count inwards from the named edge and are added to a centred position: bottom-center
// gives (200 − 20) ÷ 2 + 0 = 90 and 100 − 10 − 2 = 88, center gives 90 − 5 = 85 and 45 + 5 = 50. A
// negative margin at the left edge pushes the logo out of the frame, and the part outside is cut
// off.
INSTANTIATE_TEST_SUITE_P(Places, OverlayLogoTest,
                         ::testing::Values(LogoCase{"top-left", kTopLeft, 3, 4, {3, 4}},
                                           LogoCase{"top-right", kTopRight, 3, 4, {200 - 20 - 3, 4}},
                                           LogoCase{"bottom-right", kBottomRight, 10, 10, {170, 80}},
                                           LogoCase{"bottom-center", kBottomCenter, 0, 2, {90, 88}},
                                           LogoCase{"center", kCenter, -5, 5, {85, 50}},
                                           LogoCase{"partly off the left edge", kTopLeft, -8, 0, {-8, 0}}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(OverlayLayersTest, LogoMovesWithTheFrameSizeAndKeepsItsAlpha) {
  OverlayLayers layers;
  // Premultiplied red at alpha 128. Over black it gives 128 + 0 × 127 ÷ 255 = 128, the value
  // checked below; multiplying by alpha again would give about 64.
  layers.setLogo(solid({20, 10}, 0x80800000u, QImage::Format_ARGB32_Premultiplied), {kBottomRight, 0, 0});
  layers.placeLogo(QSize(100, 50));
  EXPECT_EQ(layers.logo().GetBounds(), QRect(80, 40, 20, 10));
  layers.placeLogo(QSize(300, 200));
  EXPECT_EQ(layers.logo().GetBounds(), QRect(280, 190, 20, 10));
  QImage frame = solid({300, 200}, 0xFF000000u);
  layers.drawStaticOverlays(frame);
  EXPECT_EQ(frame.pixel(290, 195), qRgb(128, 0, 0));

  layers.setLogo(QImage(), {});
  EXPECT_TRUE(layers.logo().isEmpty());
}

// ---- The label ----

struct LabelCase {
  const char* name;
  bool smoothed;
  bool shadow;
  bool transparent;
};

std::ostream& operator<<(std::ostream& out, const LabelCase& c) { return out << c.name; }

class OverlayLabelTest : public ::testing::TestWithParam<LabelCase> {};

// The holder is the label rendered over black and over white and merged:
// blended onto a frame it gives what drawing the label there directly gives.
TEST_P(OverlayLabelTest, HolderBlendsLikeDrawingTheLabelDirectly) {
  const LabelCase& c = GetParam();
  LabelText label = caption("Caption\r\nsecond line");
  label.smoothed = c.smoothed;
  label.shadow = c.shadow;
  label.transparent = c.transparent;
  label.positionKind = kBottomRight;
  label.x = label.y = 12;
  const QSize size(360, 200);

  OverlayLayers layers;
  // The frame size is fixed here, since the label's place and the cut at the edges depend on it; a
  // new size needs a new build.
  layers.buildLabel(label, size);
  // The label's rectangle grown by 5, within the frame (a smoothed label's
  // rectangle reaches below it).
  const QRect expected = labelRect(label, size, measureLabel(label)).adjusted(-5, -5, 5, 5) & QRect(QPoint(), size);
  EXPECT_EQ(layers.label().GetBounds(), expected);
  EXPECT_EQ(layers.label().Bitmap.format(), QImage::Format_ARGB32_Premultiplied);

  QImage direct = patterned(size);
  DrawLabelText(direct, label);
  QImage blended = patterned(size);
  layers.drawStaticOverlays(blended);
  // The holder's pixels are rounded when the two renderings are merged, premultiplied and blended,
  // so a difference of 2 per channel is accepted.
  EXPECT_LE(largestDifference(direct, blended), 2);
  // Without this, the comparison would also pass if both ways drew nothing.
  EXPECT_NE(blended, patterned(size));
}

INSTANTIATE_TEST_SUITE_P(Looks, OverlayLabelTest,
                         ::testing::Values(LabelCase{"plain on a box", false, false, false},
                                           LabelCase{"plain, transparent, shadow", false, true, true},
                                           LabelCase{"smoothed on a box with shadow", true, true, false},
                                           LabelCase{"smoothed, transparent", true, false, true}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(OverlayLayersTest, LabelHolderStopsAtTheFrameEdges) {
  LabelText label = caption("edge");
  label.positionKind = kTopLeft;
  // The box starts at −20 − 5 = −25 and is cut to 0, so the holder must keep the right part of the
  // text and not slide it to the left edge.
  label.x = -20;
  label.y = 3;
  OverlayLayers layers;
  layers.buildLabel(label, QSize(200, 100));
  const QRect full = labelRect(label, QSize(200, 100), measureLabel(label)).adjusted(-5, -5, 5, 5);
  EXPECT_EQ(layers.label().GetBounds(), full & QRect(0, 0, 200, 100));

  QImage direct = patterned({200, 100});
  DrawLabelText(direct, label);
  QImage blended = patterned({200, 100});
  layers.drawStaticOverlays(blended);
  EXPECT_LE(largestDifference(direct, blended), 2);

  // The intersection with the frame is empty, and the holder must become empty too rather than
  // stay from the last build.
  label.x = 500;  // entirely outside
  layers.buildLabel(label, QSize(200, 100));
  EXPECT_TRUE(layers.label().isEmpty());
}

TEST(OverlayLayersTest, LabelIsDrawnOverTheLogo) {
  OverlayLayers layers;
  layers.setLogo(solid({60, 40}, kRed), {kTopLeft, 0, 0});
  layers.placeLogo(QSize(200, 100));
  LabelText label = caption("x");
  label.positionKind = kTopLeft;
  label.x = label.y = 5;  // the box starts at (0, 0)
  layers.buildLabel(label, QSize(200, 100));
  QImage frame = solid({200, 100}, kGrey);
  layers.drawStaticOverlays(frame);
  // The text starts 5 pixels inside the box, so this pixel shows the box colour and no glyph.
  EXPECT_EQ(frame.pixel(1, 1), kBlue);   // label box over the logo
  EXPECT_EQ(frame.pixel(59, 39), kRed);  // logo beyond the box
}

TEST(OverlayLayersTest, ItemWithoutCaptionEmptiesTheLabel) {
  OverlayLayers layers;
  package::TSaverItem item;
  item.Caption = "Hello";
  layers.prepareItem(item, QSize(300, 200));
  EXPECT_FALSE(layers.label().isEmpty());
  // The same item without its caption: what the first call built must not linger.
  item.Caption.clear();
  layers.prepareItem(item, QSize(300, 200));
  EXPECT_TRUE(layers.label().isEmpty());
  QImage frame = solid({300, 200}, kGrey);
  layers.drawStaticOverlays(frame);
  EXPECT_EQ(frame, solid({300, 200}, kGrey));
}

TEST(OverlayLayersTest, TexturesFollowTheHolders) {
  RecordingCanvas canvas;
  OverlayLayers layers;
  layers.setLogo(solid({8, 8}, kRed), {});
  layers.buildLabel(caption("one"), QSize(200, 100));
  layers.publishTextures(canvas);
  ASSERT_GE(canvas.indexOfTexture(OverlayLayers::kLogoTexture), 0);
  const int label = canvas.indexOfTexture(OverlayLayers::kLabelTexture);
  ASSERT_GE(label, 0);
  EXPECT_EQ(canvas.textures[size_t(label)].image, layers.label().Bitmap);

  // The logo goes up once; each label replaces the last.
  layers.buildLabel(caption("two, longer"), QSize(200, 100));
  layers.publishTextures(canvas);
  // Two uploads in the first round, logo and label, and one in the second for the new label alone.
  EXPECT_EQ(canvas.uploads, 3);
  EXPECT_EQ(canvas.textures.size(), 2u);
  EXPECT_EQ(canvas.textures[size_t(canvas.indexOfTexture(OverlayLayers::kLabelTexture))].image.size(),
            layers.label().Bitmap.size());

  layers.buildLabel(caption(""), QSize(200, 100));
  layers.publishTextures(canvas);
  // A negative index means that the canvas has no such texture: an empty label takes its texture
  // away.
  EXPECT_LT(canvas.indexOfTexture(OverlayLayers::kLabelTexture), 0);
  EXPECT_GE(canvas.indexOfTexture(OverlayLayers::kLogoTexture), 0);
}

// ---- In the composed frame ----

TEST(OverlayLayersTest, ComposedFramesCarryTheLogoAndEachItemsLabel) {
  package::PackageBuilder builder;
  builder.header.LogoExt = ".png";
  builder.header.LogoPosition = kTopRight;
  builder.header.LogoMarginX = 4;
  builder.header.LogoMarginY = 6;
  builder.logo.bytes = fixtures::encode(solid({16, 8}, kRed), "png");
  for (const char* text : {"Caption", ""}) {
    package::PackageBuilder::Item item;
    item.record.Ext = ".png";
    // The 20 × 20 picture covers columns 110 to 129 and rows 70 to 89, clear of the corners probed
    // below.
    item.record.SizeMode = 2;  // natural size, centred
    item.record.Caption = text;
    item.record.LabelPosition = kBottomLeft;
    item.record.LabelX = 10;
    item.record.LabelY = 10;
    item.record.LabelBackColor = 0x00FF0000;  // blue
    item.record.FontColor = 0x00FFFFFF;
    item.data.bytes = fixtures::encode(solid({20, 20}, 0xFF00FF00u), "png");
    builder.items.push_back(item);
  }
  PackageFixture fixture;
  QString error;
  const auto saver = package::PackageReader::read(fixture.write("show.scr", builder), package::ReadScope::Everything,
                                                  &error);
  ASSERT_TRUE(saver) << error.toStdString();

  FrameComposer composer(*saver, {});
  OverlayLayers layers;
  layers.loadLogo(*saver);
  // Once attached, composing is what prepares the label for the item: the test makes no call to
  // prepareItem itself.
  layers.attachTo(composer, *saver);
  const QSize size(240, 160);
  const QImage black = solid(size, 0xFF000000u);
  platform::Random random(1);

  auto first = composer.compose(0, size, black, random);
  ASSERT_TRUE(first);
  // The logo spans columns 240 − 4 − 16 = 220 to 235, starting at row 6.
  EXPECT_EQ(first->screencopy.pixel(240 - 4 - 1, 6), kRed);  // logo, top-right
  EXPECT_EQ(first->screencopy.pixel(240 - 4 - 16 - 1, 6), 0xFF000000u);  // just left of it
  // The box's bottom-left corner: 10 − 5 from the left, 10 − 5 above the bottom.
  EXPECT_EQ(first->screencopy.pixel(5, 160 - 5 - 1), kBlue);
  EXPECT_EQ(first->screencopy.pixel(4, 160 - 5 - 1), 0xFF000000u);
  EXPECT_EQ(first->screencopy.pixel(5, 160 - 5), 0xFF000000u);
  EXPECT_FALSE(layers.label().isEmpty());

  // Starts from the same black frame, so blue at the label's corner would be a label left over
  // from item 0.
  auto second = composer.compose(1, size, black, random);
  ASSERT_TRUE(second);
  EXPECT_TRUE(layers.label().isEmpty());
  EXPECT_EQ(second->screencopy.pixel(5, 160 - 5 - 1), 0xFF000000u);
  EXPECT_EQ(second->screencopy.pixel(240 - 4 - 1, 6), kRed);
}

}  // namespace
