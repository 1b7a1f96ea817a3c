#pragma once

#include "bitmap_overlay.h"
#include "label_text.h"
#include "saver_package.h"

#include <QImage>
#include <QSize>

#include <functional>

namespace slideshow {

class FrameComposer;
class HardwareCanvas;

// The static overlays of the shown item, prepared once per slide and blended
// onto every frame drawn while it is shown: the logo, then the item's label
// and the news band's background and text. Holders are premultiplied, so a redraw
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

  // Renews the news band's holders for each composed picture item; they keep
  // their content when it leaves them alone (the band stays until the next
  // headline).
  using NewsBandPreparer = std::function<void(TBitmapOverlay& background, TBitmapOverlay& text, QSize frameSize,
                                              int itemIndex)>;
  void setNewsBandPreparer(NewsBandPreparer preparer) { newsBandPreparer_ = std::move(preparer); }

  // Logo, label, news band background, news band text, each blended at its place. Cheap enough for every
  // animation tick: each holder blends only its own rectangle.
  void drawStaticOverlays(QImage& frame) const;

  // On a screen drawn by a hardware canvas: "logooverlay" once, and
  // "labeloverlay" replaced with each label or removed without one;
  // "rssoverlaybg" and "rssoverlaytext" replaced with each headline.
  void publishTextures(HardwareCanvas& canvas) const;

  // Makes `composer` prepare and draw these layers on every frame it
  // composes from `package`. Both must outlive the composer's use.
  void attachTo(FrameComposer& composer, const package::SaverPackage& package);

  const TBitmapOverlay& logo() const { return logo_; }
  const TBitmapOverlay& label() const { return label_; }
  const TBitmapOverlay& newsBackground() const { return newsBackground_; }
  const TBitmapOverlay& newsText() const { return newsText_; }

  static inline const QString kLogoTexture = QStringLiteral("logooverlay");
  static inline const QString kLabelTexture = QStringLiteral("labeloverlay");
  static inline const QString kNewsBackgroundTexture = QStringLiteral("rssoverlaybg");
  static inline const QString kNewsTextTexture = QStringLiteral("rssoverlaytext");

 private:
  LogoPlacement logoPlacement_;
  TBitmapOverlay logo_;
  TBitmapOverlay label_;
  TBitmapOverlay newsBackground_;
  TBitmapOverlay newsText_;
  NewsBandPreparer newsBandPreparer_;
};

}  // namespace slideshow
