#pragma once

#include "background_picture.h"
#include "random.h"

#include <QImage>
#include <QRgb>
#include <QSize>

#include <functional>
#include <vector>

namespace package {
struct PackageHeader;
}

namespace slideshow {

// The background settings of the package header (after the user's settings).
struct BackgroundSettings {
  QRgb colour1 = 0xFF000000u;  // BackColor
  QRgb colour2 = 0xFF000000u;  // BackColor2
  int gradientNumber = 1;      // GradientStyle, 1…8; any other number takes the first kind
  int placement = kBackgroundTile;  // BackImagePlacement
  bool randomColours = false;    // RandomBackColors
  bool randomGradient = false;   // RandomGradient
  bool fromDesktop = false;      // BackFromDesktop
  bool rebuildEachItem = false;  // RebuildBackground
};

BackgroundSettings backgroundSettingsFromHeader(const package::PackageHeader& header);

// The per-screen backgrounds (`backg`): a gradient or a copy of the desktop,
// with the background picture on top. Backgrounds are Format_RGB32.
class BackgroundBuilder {
 public:
  BackgroundBuilder(BackgroundSettings settings, QImage backgroundPicture /* may be null */);

  // Draws the random colours and gradient number the settings ask for (once,
  // shared by all screens), then builds one background per size, screen 0
  // first. `desktop` gives screen i's desktop copy when fromDesktop is set;
  // it is copied to (0, 0) of the background (a missing copy leaves black).
  std::vector<QImage> build(const std::vector<QSize>& screenSizes, platform::Random& random,
                            const std::function<QImage(int screen, QSize size)>& desktop);

  // The renewal before each item: only when rebuildEachItem is set and the
  // backgrounds are not desktop copies. New random colours / gradient number
  // when the settings ask for them, then every background is filled again
  // with the gradient and the picture. True when the backgrounds were redrawn.
  bool renew(std::vector<QImage>& backgrounds, platform::Random& random);

  // Colour 1 after any random draw: the saver window's colour.
  QRgb windowColour() const { return settings_.colour1 | 0xFF000000u; }
  // The settings with the colours and gradient number actually used.
  const BackgroundSettings& effective() const { return settings_; }
  int gradientKind() const;
  // Whether every row of the backgrounds is the same: they are built one row high.
  bool rowsAlike() const;
  const BackgroundPicture& picture() const { return picture_; }

 private:
  void drawRandomChoices(platform::Random& random);
  void paintGradientAndPicture(QImage& background) const;

  BackgroundSettings settings_;
  BackgroundPicture picture_;
};

}  // namespace slideshow
