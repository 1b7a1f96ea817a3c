#pragma once

#include "frame_composer.h"
#include "random.h"
#include "saver_package.h"

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <functional>

namespace slideshow {

// Plays the animation of one composed slide on a manual clock, as the show
// would from its first frame: the ticks come when the window's animation
// timer would run them (at 60 frames a second while something moves, at a
// GIF's frame changes). Used by `saverkit render --at` and by the tests.
class OfflineSlide {
 public:
  struct Settings {
    bool SlideZoomPan = false;
    bool SlideZoomTilt = false;
    QRgb keyColour = 0;  // colour 1
    int intervalMs = 5000;  // the slide timer's interval
  };

  // `frame` was composed from `package`'s item `itemIndex` on `background`;
  // the slow motion's random choices continue from `random`.
  OfflineSlide(const package::SaverPackage& package, int itemIndex, const ComposedFrame& frame,
               const QImage& background, Settings settings, platform::Random& random);

  // The static overlays (logo, label) each tick blends over the picture.
  void setStaticOverlays(std::function<void(QImage&)> draw) { staticOverlays_ = std::move(draw); }

  // The frame on screen `atMs` after the slide started: the one drawn by
  // the last tick at or before that moment (the composed frame before any).
  QImage frameAt(int64_t atMs);

 private:
  const package::SaverPackage& package_;
  int itemIndex_;
  const ComposedFrame& frame_;
  QImage background_;
  Settings settings_;
  platform::Random& random_;
  std::function<void(QImage&)> staticOverlays_;
};

}  // namespace slideshow
