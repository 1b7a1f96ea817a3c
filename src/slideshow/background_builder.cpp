#include "background_builder.h"

#include "color_ref.h"
#include "gradient_fill.h"
#include "package_header.h"

#include <QPainter>

#include <utility>

namespace slideshow {
namespace {

// Each channel uniform in 0…255, drawn red, green, blue in that order.
QRgb randomColour(platform::Random& random) {
  // Separate statements fix the order of the draws; C++ leaves the order of evaluation open for
  // the arguments of one call.
  const int red = random.between(0, 255);
  const int green = random.between(0, 255);
  const int blue = random.between(0, 255);
  return qRgb(red, green, blue);
}

QImage desktopBackground(int screen, QSize size, const std::function<QImage(int, QSize)>& desktop) {
  const QImage copy = desktop ? desktop(screen, size) : QImage();
  // A null copy has size 0 × 0 and cannot match, because build() skips empty sizes.
  if (copy.size() == size) return copy.convertToFormat(QImage::Format_RGB32);
  QImage background(size, QImage::Format_RGB32);
  background.fill(0xFF000000u);
  if (!copy.isNull()) {
    QPainter painter(&background);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // A smaller copy leaves black to its right and below it; a larger one is cut off at the edges.
    painter.drawImage(QPoint(0, 0), copy.convertToFormat(QImage::Format_RGB32));
  }
  return background;
}

}  // namespace

BackgroundSettings backgroundSettingsFromHeader(const package::PackageHeader& header) {
  BackgroundSettings settings;
  settings.colour1 = colorFromColorRef(header.BackColor).rgb();
  settings.colour2 = colorFromColorRef(header.BackColor2).rgb();
  settings.gradientNumber = header.GradientStyle;
  settings.placement = header.BackImagePlacement;
  settings.randomColours = header.RandomBackColors;
  settings.randomGradient = header.RandomGradient;
  settings.fromDesktop = header.BackFromDesktop;
  settings.rebuildEachItem = header.RebuildBackground;
  return settings;
}

BackgroundBuilder::BackgroundBuilder(BackgroundSettings settings, QImage backgroundPicture)
    : settings_(settings), picture_(backgroundPicture) {}

int BackgroundBuilder::gradientKind() const { return gradientKindForNumber(settings_.gradientNumber); }

// The drawn values replace those in settings_, so windowColour(), effective() and gradientKind()
// report what is painted. The random flags stay set, which lets renew() draw again.
void BackgroundBuilder::drawRandomChoices(platform::Random& random) {
  if (settings_.randomColours) {
    settings_.colour1 = randomColour(random);
    settings_.colour2 = randomColour(random);
  }
  if (settings_.randomGradient) settings_.gradientNumber = random.between(1, 8);
}

// One colour, or bands from the left edge to the right, without a picture on
// them: a row stands for the background (background_row.h). A renewal that
// draws new colours or a new gradient might break that, so it counts only
// when every renewal paints the same.
bool BackgroundBuilder::rowsAlike() const {
  if (!picture_.isNull() || settings_.fromDesktop) return false;
  if (settings_.rebuildEachItem && (settings_.randomColours || settings_.randomGradient)) return false;
  const int kind = gradientKind();
  return (settings_.colour1 & RGB_MASK) == (settings_.colour2 & RGB_MASK) || kind == kLeftToRight ||
         kind == kMirroredColumns;
}

void BackgroundBuilder::paintGradientAndPicture(QImage& background) const {
  fillGradient(background, gradientKind(), settings_.colour1, settings_.colour2);
  picture_.drawOnto(background, settings_.placement);
}

std::vector<QImage> BackgroundBuilder::build(const std::vector<QSize>& screenSizes, platform::Random& random,
                                             const std::function<QImage(int screen, QSize size)>& desktop) {
  drawRandomChoices(random);
  std::vector<QImage> backgrounds;
  backgrounds.reserve(screenSizes.size());
  for (size_t i = 0; i < screenSizes.size(); ++i) {
    const QSize size = screenSizes[i];
    if (size.isEmpty()) {
      backgrounds.emplace_back();
      continue;
    }
    if (settings_.fromDesktop) {
      QImage background = desktopBackground(int(i), size, desktop);
      picture_.drawOnto(background, settings_.placement);
      backgrounds.push_back(std::move(background));
    } else {
      QImage background(size.width(), rowsAlike() ? 1 : size.height(), QImage::Format_RGB32);
      paintGradientAndPicture(background);
      backgrounds.push_back(std::move(background));
    }
  }
  return backgrounds;
}

bool BackgroundBuilder::renew(std::vector<QImage>& backgrounds, platform::Random& random) {
  // Returns before any draw, so the random sequence and the reported colours stay as they were.
  // Desktop copies cannot be repainted here, as no desktop source is passed in.
  if (!settings_.rebuildEachItem || settings_.fromDesktop) return false;
  drawRandomChoices(random);
  for (QImage& background : backgrounds) {
    if (!background.isNull()) paintGradientAndPicture(background);
  }
  return true;
}

}  // namespace slideshow
