/*
 * Checks how the backdrop behind the pictures is made: a gradient or a copy of the desktop, with
 * an optional picture tiled, centred, fitted or filled on top. Small synthetic images go through
 * drawBackgroundPicture alone first, then through BackgroundBuilder, whose build makes one image
 * per screen and whose renew refills them between items. Expected images are painted with
 * fillGradient and drawBackgroundPicture directly, so the builder tests cover its choices and
 * their order, not the gradient's own pixels. Results depend on the order of draws from the seeded
 * generator, so each run starts with a fresh one.
 */
#include "background_builder.h"
#include "background_row.h"
#include "gradient_fill.h"
#include "package_header.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <utility>
#include <vector>

using namespace slideshow;

namespace {

// Marks pixels a draw has left alone, so a test can tell an untouched surface from a painted one.
// No test picture uses this colour.
constexpr QRgb kGrey = 0xFF808080u;
constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kBlue = 0xFF0000FFu;
constexpr QRgb kGreen = 0xFF00FF00u;

QImage surface(int width, int height, QRgb colour = kGrey) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Pixels given row by row.
QImage picture(int width, int height, std::vector<QRgb> pixels) {
  // ARGB32 is not premultiplied, so a pixel such as 0x00FF0000 keeps its red although its alpha is
  // 0. The callers must pass at least width × height pixels, as the index is not checked.
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, pixels[size_t(y * width + x)]);
  }
  return image;
}

// Two red columns (transparent: the scaled draws reset alpha) then two blue ones.
QImage redBlueBlocks() {
  // The hidden red is what tells the two ways of drawing apart: a scaled draw shows it as opaque
  // red, while a natural-size draw would let the grey surface through.
  const QRgb clearRed = 0x00FF0000u;
  return picture(4, 2, {clearRed, clearRed, kBlue, kBlue, clearRed, clearRed, kBlue, kBlue});
}

// Within one step per channel: scaled draws round their blends.
bool near(QRgb a, QRgb b) {
  // 0xFF808080 matches 0xFF818080 but not 0xFF828080. Alpha gets no such margin and must be equal.
  const int tolerance = 1;
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && qAlpha(a) == qAlpha(b);
}

struct PixelCase {
  int x, y;
  QRgb colour;
};

// EXPECT rather than ASSERT, so one run reports every wrong pixel of a case, which shows whether a
// picture is shifted or merely miscoloured.
void expectPixels(const QImage& image, const std::vector<PixelCase>& pixels, const char* what) {
  for (const PixelCase& p : pixels) {
    EXPECT_PRED2(near, image.pixel(p.x, p.y), p.colour) << what << " at " << p.x << "," << p.y;
  }
}

}  // namespace

TEST(BackgroundPicture, TileRepeatsTheNaturalPictureFromTheTopLeft) {
  // Six different values make any shift or swap of axes visible. The 7 × 5 target is no multiple
  // of 3 × 2, so the tiles at the right and bottom edges are cut; pixel (4, 3), for example, must
  // equal tile pixel (1, 1), 0xFF000005.
  const QImage tile = picture(3, 2, {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u, 0xFF000005u, 0xFF000006u});
  // Zero and negative placements must all tile, not just the named constant.
  for (const int placement : {0, -1, -50}) {
    QImage target = surface(7, 5);
    drawBackgroundPicture(target, tile, placement);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        ASSERT_EQ(target.pixel(x, y), tile.pixel(x % 3, y % 2)) << placement << " " << x << "," << y;
      }
    }
  }
  // Natural-size draws keep the picture's own alpha: a clear pixel shows what lies beneath.
  QImage target = surface(4, 2);
  // The 2 × 1 tile fills 4 × 2 with green in columns 0 and 2; columns 1 and 3 stay grey because
  // their tile pixel has alpha 0.
  drawBackgroundPicture(target, picture(2, 1, {kGreen, 0x00FF0000u}), kBackgroundTile);
  expectPixels(target, {{0, 0, kGreen}, {1, 0, kGrey}, {2, 1, kGreen}, {3, 1, kGrey}}, "clear tile pixel");
}

TEST(BackgroundPicture, PlacementsOfASmallPicture) {
  const QImage solid = picture(9, 3, std::vector<QRgb>(27, kGreen));
  // Red at the top left, blue in the middle and green at the bottom right pin down both the
  // position and the orientation of the centred picture.
  const QImage square = picture(3, 3, {kRed, kRed, kRed, kRed, kBlue, kRed, kRed, kRed, kGreen});
  const QImage eightWide = picture(8, 3, std::vector<QRgb>(24, kBlue));
  // The scaled red and blue cases meet at x = 4 on the surface. Samples are taken only at x = 0,
  // 1, 6 and 7, away from that seam, where smoothing may mix the two colours beyond the tolerance.
  const struct {
    const char* what;
    QImage picture;
    int placement;
    QSize surface;
    std::vector<PixelCase> pixels;
  } cases[] = {
      // Fit: 8 × 4 band at top 2; transparent red shows red, the surface stays above and below.
      {"fit", redBlueBlocks(), kBackgroundFit, {8, 8},
       {{0, 2, kRed}, {1, 5, kRed}, {6, 3, kBlue}, {7, 5, kBlue}, {0, 1, kGrey}, {7, 6, kGrey}}},
      // Fill: 16 × 8 at left −4, the middle of the picture shows.
      {"fill", redBlueBlocks(), kBackgroundFill, {8, 8}, {{0, 0, kRed}, {1, 7, kRed}, {6, 0, kBlue}, {7, 7, kBlue}}},
      {"placement above 3 fills", redBlueBlocks(), 7, {8, 8}, {{0, 0, kRed}, {7, 7, kBlue}}},
      // Centre at ((7 − 3) / 2, (7 − 3) / 2), natural size.
      {"centre", square, kBackgroundCentre, {7, 7},
       {{2, 2, kRed}, {3, 3, kBlue}, {4, 4, kGreen}, {1, 1, kGrey}, {5, 5, kGrey}, {5, 3, kGrey}}},
      // (7 − 8) / 2 truncates to 0: still drawn at natural size, at (0, 2).
      {"centre, one pixel too wide", eightWide, kBackgroundCentre, {7, 7},
       {{0, 2, kBlue}, {6, 4, kBlue}, {0, 1, kGrey}, {6, 5, kGrey}}},
      // (7 − 9) / 2 = −1: fitted instead, a 7 × 2 band at top 2 (7 × 3 ÷ 9 = 2.33).
      {"centre falls back to fit", solid, kBackgroundCentre, {7, 7},
       {{0, 2, kGreen}, {6, 3, kGreen}, {3, 1, kGrey}, {3, 4, kGrey}}},
  };
  for (const auto& c : cases) {
    QImage target = surface(c.surface.width(), c.surface.height());
    drawBackgroundPicture(target, c.picture, c.placement);
    // Pictures with alpha must not change the format of the surface they are drawn on.
    EXPECT_EQ(target.format(), QImage::Format_RGB32) << c.what;
    expectPixels(target, c.pixels, c.what);
  }
}

TEST(BackgroundPicture, EmptyPicturesDrawNothing) {
  // One picture without any data, one without width and one without height: scaling has no usable
  // ratio for these, so each placement must leave the surface exactly as it was.
  for (const QImage& empty : {QImage(), QImage(0, 5, QImage::Format_ARGB32), QImage(5, 0, QImage::Format_RGB32)}) {
    for (const int placement : {0, 1, 2, 3}) {
      QImage target = surface(6, 4);
      drawBackgroundPicture(target, empty, placement);
      EXPECT_EQ(target, surface(6, 4));
    }
  }
}

TEST(BackgroundSettings, ReadFromTheHeaderColourReferences) {
  package::PackageHeader header;
  header.BackColor = 0x00332211;  // 0x00BBGGRR
  // The top byte, 0x7F here, must be dropped: the low byte 0xFF is red, and qRgb makes the
  // expected colour opaque.
  header.BackColor2 = 0x7F0000FF;
  header.GradientStyle = 6;
  header.BackImagePlacement = 2;
  header.RandomGradient = true;
  header.RebuildBackground = true;
  const BackgroundSettings settings = backgroundSettingsFromHeader(header);
  EXPECT_EQ(settings.colour1, qRgb(0x11, 0x22, 0x33));
  EXPECT_EQ(settings.colour2, qRgb(0xFF, 0, 0));
  EXPECT_EQ(settings.gradientNumber, 6);
  EXPECT_EQ(settings.placement, 2);
  EXPECT_TRUE(settings.randomGradient && settings.rebuildEachItem);
  EXPECT_FALSE(settings.randomColours || settings.fromDesktop);
}

TEST(BackgroundBuilder, BuildsTheGradientOfTheNumberWithThePictureOnEveryScreen) {
  const std::vector<QSize> sizes = {{64, 48}, {30, 90}};
  const struct {
    // Gradient numbers are settings, kinds are what fillGradient takes, and the two differ: 3
    // gives kind 2 and 7 gives kind 10. Numbers outside 1 to 8, here 0 and 9, fall back to kind 1.
    int number, kind;
  } cases[] = {{3, 2}, {7, 10}, {0, 1}, {9, 1}};
  for (const auto& c : cases) {
    BackgroundSettings settings;
    settings.colour1 = qRgb(10, 20, 30);
    settings.colour2 = qRgb(200, 100, 0);
    settings.gradientNumber = c.number;
    BackgroundBuilder builder(settings, QImage());
    platform::Random random(3);
    const std::vector<QImage> backgrounds = builder.build(sizes, random, {});
    ASSERT_EQ(backgrounds.size(), sizes.size());
    EXPECT_EQ(builder.gradientKind(), c.kind);
    EXPECT_EQ(builder.windowColour(), qRgb(10, 20, 30));
    for (size_t i = 0; i < sizes.size(); ++i) {
      QImage expected(sizes[i], QImage::Format_RGB32);
      fillGradient(expected, c.kind, settings.colour1, settings.colour2);
      // Comparing directly works because these gradients are kept at full screen size; one stored
      // as a single row would have to go through fullBackground first.
      EXPECT_EQ(backgrounds[i], expected) << "number " << c.number << " screen " << i;
    }
    // Nothing random asked for: the generator is left untouched.
    EXPECT_EQ(random.nextU32(), platform::Random(3).nextU32());
  }

  BackgroundSettings settings;
  settings.placement = kBackgroundFit;
  BackgroundBuilder builder(settings, picture(1, 1, {kRed}));
  platform::Random random(1);
  // Fitting a square picture gives 48 × 48 on the first screen and 30 × 30 on the second, both
  // centred, so the middle pixel is red on either.
  for (const QImage& background : builder.build(sizes, random, {})) {
    EXPECT_EQ(background.pixel(background.width() / 2, background.height() / 2), kRed);
  }
}

TEST(BackgroundBuilder, BackgroundsWhoseRowsAreAllAlikeAreOneRow) {
  const QSize screen(96, 40);
  const struct {
    const char* what;
    QRgb colour2;
    int number;
    bool picture, rebuild, random, row;
  } cases[] = {
      {"one colour, any gradient", kBlue, 3, false, false, false, true},
      {"left to right", kGreen, 2, false, false, false, true},
      {"mirrored columns", kGreen, 6, false, false, false, true},
      {"top to bottom", kGreen, 1, false, false, false, false},
      {"elliptic", kGreen, 3, false, false, false, false},
      {"a picture on it", kBlue, 2, true, false, false, false},
      {"renewed in new colours", kGreen, 2, false, true, true, false},
      {"renewed the same", kGreen, 2, false, true, false, true},
  };
  for (const auto& c : cases) {
    BackgroundSettings settings;
    // Colour 1 is blue throughout, so a case with blue as colour 2 has a single colour. The
    // picture case is one of them: its gradient alone would fit in a row, and only the picture
    // makes the full image necessary.
    settings.colour1 = kBlue;
    settings.colour2 = c.colour2;
    settings.gradientNumber = c.number;
    settings.rebuildEachItem = c.rebuild;
    settings.randomColours = c.random;
    BackgroundBuilder builder(settings, c.picture ? picture(1, 1, {kRed}) : QImage());
    platform::Random random(3);
    std::vector<QImage> backgrounds = builder.build({screen}, random, {});
    ASSERT_EQ(backgrounds.size(), 1u);
    EXPECT_EQ(isBackgroundRow(backgrounds[0], screen), c.row) << c.what;
    // Spread over the screen, a row is the background built whole.
    QImage whole(screen, QImage::Format_RGB32);
    // Uses the effective colours, not the settings, because the case with random colours has
    // replaced them during build.
    fillGradient(whole, builder.gradientKind(), builder.effective().colour1, builder.effective().colour2);
    // The reference image holds the gradient only, so it cannot stand for the case with a picture.
    if (!c.picture) {
      EXPECT_EQ(fullBackground(backgrounds[0], screen), whole) << c.what;
    }
    // Renewing must not switch between row and full image, whether or not the case asks for a
    // rebuild.
    builder.renew(backgrounds, random);
    EXPECT_EQ(isBackgroundRow(backgrounds[0], screen), c.row) << c.what << ", renewed";
  }
}

TEST(BackgroundBuilder, RandomChoicesReplayWithTheSameSeed) {
  BackgroundSettings settings;
  settings.colour1 = qRgb(1, 2, 3);
  settings.colour2 = qRgb(4, 5, 6);
  // Lies outside 1 to 8, so it cannot pass for a drawn number if the random choice were skipped.
  settings.gradientNumber = 99;
  settings.randomColours = true;
  settings.randomGradient = true;
  const std::vector<QSize> sizes = {{40, 30}, {20, 20}};
  // A new builder and generator for each run, so nothing but the seed can make two runs differ.
  const auto run = [&](uint32_t seed) {
    BackgroundBuilder builder(settings, QImage());
    platform::Random random(seed);
    auto backgrounds = builder.build(sizes, random, {});
    return std::make_pair(builder.effective(), backgrounds);
  };
  const auto [first, firstBackgrounds] = run(42);
  const auto [again, againBackgrounds] = run(42);
  const auto [other, otherBackgrounds] = run(43);
  EXPECT_EQ(first.colour1, again.colour1);
  EXPECT_EQ(first.colour2, again.colour2);
  EXPECT_EQ(first.gradientNumber, again.gradientNumber);
  EXPECT_EQ(firstBackgrounds, againBackgrounds);
  EXPECT_NE(firstBackgrounds, otherBackgrounds);

  // Drawn once for all screens: colour 1 red, green, blue, then colour 2, then the number 1…8.
  platform::Random replay(42);
  // Separate variables fix the order of the draws, since declarators are evaluated from left to
  // right. Calls placed inside qRgb's argument list could run in any order and mix up the
  // channels.
  const int r1 = replay.between(0, 255), g1 = replay.between(0, 255), b1 = replay.between(0, 255);
  const int r2 = replay.between(0, 255), g2 = replay.between(0, 255), b2 = replay.between(0, 255);
  EXPECT_EQ(first.colour1, qRgb(r1, g1, b1));
  EXPECT_EQ(first.colour2, qRgb(r2, g2, b2));
  // This is the seventh draw from the same generator, so it also proves that build took exactly
  // six values before it.
  EXPECT_EQ(first.gradientNumber, replay.between(1, 8));
  for (size_t i = 0; i < sizes.size(); ++i) {
    QImage expected(sizes[i], QImage::Format_RGB32);
    fillGradient(expected, gradientKindForNumber(first.gradientNumber), first.colour1, first.colour2);
    EXPECT_EQ(firstBackgrounds[i], expected) << i;
  }

  BackgroundBuilder builder(settings, QImage());
  platform::Random random(42);
  builder.build(sizes, random, {});
  // The window colour follows the drawn colour 1, not the configured qRgb(1, 2, 3).
  EXPECT_EQ(builder.windowColour(), builder.effective().colour1);
}

TEST(BackgroundBuilder, RenewRefillsOnlyWhenAskedAndDrawsNewColoursOnlyWhenRandom) {
  const struct {
    const char* what;
    bool rebuild, fromDesktop, randomColours;
    bool renewed, coloursChange;
  } cases[] = {
      {"rebuild, fixed colours", true, false, false, true, false},
      {"rebuild, random colours", true, false, true, true, true},
      {"no rebuild", false, false, true, false, false},
      {"desktop copies are never renewed", true, true, true, false, false},
  };
  const std::vector<QSize> sizes = {{32, 24}, {16, 16}};
  const QImage tile = picture(2, 2, {kGreen, kRed, kRed, kGreen});
  for (const auto& c : cases) {
    BackgroundSettings settings;
    settings.colour1 = qRgb(0, 0, 0);
    settings.colour2 = qRgb(255, 255, 255);
    settings.gradientNumber = 5;
    settings.placement = kBackgroundCentre;
    settings.rebuildEachItem = c.rebuild;
    settings.fromDesktop = c.fromDesktop;
    settings.randomColours = c.randomColours;
    BackgroundBuilder builder(settings, tile);
    platform::Random random(9);
    std::vector<QImage> backgrounds =
        builder.build(sizes, random, [](int, QSize size) { return surface(size.width(), size.height(), kBlue); });
    // A copy taken before renew, which may replace the effective colours.
    const BackgroundSettings before = builder.effective();
    // Without this, a renewal in the same colours would give the same pixels as no renewal at all.
    for (QImage& background : backgrounds) background.fill(0xFF123456u);  // scribble

    EXPECT_EQ(builder.renew(backgrounds, random), c.renewed) << c.what;
    EXPECT_EQ(builder.effective().colour1 != before.colour1, c.coloursChange) << c.what;
    for (size_t i = 0; i < backgrounds.size(); ++i) {
      QImage expected = surface(sizes[i].width(), sizes[i].height(), 0xFF123456u);
      if (c.renewed) {
        // Number 5 in the settings is kind 4 here. The gradient has to come first, as it covers
        // the whole surface and would wipe out the picture.
        fillGradient(expected, 4, builder.effective().colour1, builder.effective().colour2);
        drawBackgroundPicture(expected, tile, kBackgroundCentre);
      }
      EXPECT_EQ(backgrounds[i], expected) << c.what << " screen " << i;
    }
  }
}

TEST(BackgroundBuilder, DesktopCopiesReplaceTheGradient) {
  BackgroundSettings settings;
  settings.fromDesktop = true;
  settings.placement = kBackgroundCentre;
  BackgroundBuilder builder(settings, picture(2, 2, std::vector<QRgb>(4, kRed)));
  std::vector<std::pair<int, QSize>> asked;
  // Records each request, to show that build asks once per screen, in order, with that screen's
  // index and size.
  const auto desktop = [&asked](int screen, QSize size) {
    asked.emplace_back(screen, size);
    if (screen == 1) return surface(10, 5, kBlue);  // smaller than the screen: copied to (0, 0)
    // ARGB32 on purpose: the finished background must still come out as RGB32.
    QImage copy(size, QImage::Format_ARGB32);
    copy.fill(kGreen);
    return copy;
  };
  platform::Random random(5);
  const std::vector<QImage> backgrounds = builder.build({{40, 30}, {20, 10}}, random, desktop);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], std::make_pair(0, QSize(40, 30)));
  EXPECT_EQ(asked[1], std::make_pair(1, QSize(20, 10)));
  ASSERT_EQ(backgrounds.size(), 2u);
  EXPECT_EQ(backgrounds[0].format(), QImage::Format_RGB32);
  // The 2 × 2 picture is centred at ((40 − 2) / 2, (30 − 2) / 2) = (19, 14), so its last pixel is
  // (20, 15).
  expectPixels(backgrounds[0], {{0, 0, kGreen}, {39, 29, kGreen}, {19, 14, kRed}, {20, 15, kRed}}, "screen 0");
  const QRgb black = 0xFF000000u;  // beyond the smaller desktop copy
  // Here the picture starts at (9, 4) and ends at (10, 5), across the corner of the 10 × 5 copy.
  // Red at both ends shows that it is drawn after the desktop, over the copy and the black alike.
  expectPixels(backgrounds[1],
               {{0, 0, kBlue}, {8, 3, kBlue}, {10, 0, black}, {19, 9, black}, {9, 4, kRed}, {10, 5, kRed}}, "screen 1");
}
