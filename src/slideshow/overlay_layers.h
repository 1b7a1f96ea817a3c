#pragma once

#include "bitmap_overlay.h"
#include "label_text.h"
#include "saver_package.h"

#include <QImage>
#include <QSize>

namespace slideshow {

class FrameComposer;
class HardwareCanvas;

// The static overlays of the shown item, prepared once per slide and blended
// onto every frame drawn while it is shown: the logo, then the item's label
// (the news band will follow them). Holders are premultiplied, so a redraw
// touches only their own rectangles.
class OverlayLayers {
 public:
  struct LogoPlacement {
    int position = 0;  // position kind
    int marginX = 0;
    int marginY = 0;
  };

  // The package's logo (LoadLogo) with its place from the header; called once.
  void loadLogo(const package::SaverPackage& package);
  void setLogo(const QImage& logo, LogoPlacement placement);

  // For the next frame of `frameSize`: moves the logo to its place and
  // renders the item's label, or empties the label layer when the item has
  // no caption. Runs once per composed frame, never per tick.
  void prepareItem(const package::TSaverItem& item, QSize frameSize);
  void placeLogo(QSize frameSize);
  // The label rendered over black and over white and merged, covering the
  // label's rectangle grown by 5 pixels (the part inside the frame).
  void buildLabel(const LabelText& label, QSize frameSize);

  // Logo, then label, each blended at its place. Cheap enough for every
  // animation tick: each holder blends only its own rectangle.
  void drawStaticOverlays(QImage& frame) const;

  // On a screen drawn by a hardware canvas: "logooverlay" once, and
  // "labeloverlay" replaced with each label or removed without one.
  void publishTextures(HardwareCanvas& canvas) const;

  // Makes `composer` prepare and draw these layers on every frame it
  // composes from `package`. Both must outlive the composer's use.
  void attachTo(FrameComposer& composer, const package::SaverPackage& package);

  const TBitmapOverlay& logo() const { return logo_; }
  const TBitmapOverlay& label() const { return label_; }

  static inline const QString kLogoTexture = QStringLiteral("logooverlay");
  static inline const QString kLabelTexture = QStringLiteral("labeloverlay");

 private:
  LogoPlacement logoPlacement_;
  TBitmapOverlay logo_;
  TBitmapOverlay label_;
};

}  // namespace slideshow
