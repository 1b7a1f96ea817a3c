/*
 * Prepares the logo, label and news band as separate bitmaps with positions, then blends them onto
 * frames or hands them to a hardware canvas as textures. The logo is set first and kept across
 * slides, while its place and the label are renewed for each item. Once attached to a composer,
 * each composed frame goes through preparation, the news band callback and drawing, in that order.
 * Later ticks can repeat the drawing alone.
 */
#include "overlay_layers.h"

#include "frame_composer.h"
#include "hardware_canvas.h"
#include "logo_loader.h"
#include "merge_black_white.h"
#include "position_kind.h"

namespace slideshow {

void OverlayLayers::loadLogo(const package::SaverPackage& package) {
  const package::PackageHeader& header = package.header;
  setLogo(LoadLogo(package), {header.LogoPosition, header.LogoMarginX, header.LogoMarginY});
}

void OverlayLayers::setLogo(const QImage& logo, LogoPlacement placement) {
  logoPlacement_ = placement;
  if (logo.isNull()) {
    logo_.clear();
    return;
  }
  // The position is provisional until placeLogo knows the frame size.
  logo_.assign(logo, 0, 0);
}

void OverlayLayers::placeLogo(QSize frameSize) {
  if (logo_.isEmpty()) return;
  const QPoint at = placeByPositionKind(logoPlacement_.position, logo_.Bitmap.size(), frameSize,
                                        logoPlacement_.marginX, logoPlacement_.marginY);
  logo_.X = at.x();
  logo_.Y = at.y();
}

void OverlayLayers::prepareItem(const package::TSaverItem& item, QSize frameSize) {
  placeLogo(frameSize);
  buildLabel(LabelText::fromItem(item), frameSize);
}

void OverlayLayers::buildLabel(const LabelText& label, QSize frameSize) {
  // Cleared first, so every early return below leaves no label from the previous item.
  label_.clear();
  if (label.text.isEmpty()) return;
  const LabelMetrics metrics = measureLabel(label);
  const QRect bounds = labelRect(label, frameSize, metrics)
                           .adjusted(-kLabelBoxMargin, -kLabelBoxMargin, kLabelBoxMargin, kLabelBoxMargin);
  // Nothing outside the frame is ever seen; the holder stops at its edges.
  const QRect visible = bounds & QRect(QPoint(0, 0), frameSize);
  if (visible.isEmpty()) return;

  // Inside the holder the label lies at (5, 5) from the bounds' corner.
  LabelText local = label;
  local.positionKind = kTopLeft;
  // Cutting at the frame edge shifts the text inside the holder: with bounds starting at x = -3
  // and the visible part at 0, local.x is 5 - 3 = 2, which keeps the text where it was on the
  // frame.
  local.x = kLabelBoxMargin - (visible.x() - bounds.x());
  local.y = kLabelBoxMargin - (visible.y() - bounds.y());
  QImage overBlack(visible.size(), QImage::Format_RGB32);
  QImage overWhite(visible.size(), QImage::Format_RGB32);
  if (overBlack.isNull() || overWhite.isNull()) return;
  overBlack.fill(0xFF000000u);
  overWhite.fill(0xFFFFFFFFu);
  DrawLabelText(overBlack, local, metrics);
  DrawLabelText(overWhite, local, metrics);
  QImage merged(visible.size(), QImage::Format_ARGB32);
  MergeBlackWhite(merged, overBlack, overWhite);
  label_.assign(merged, visible.x(), visible.y());
}

// The order is the stacking order: later layers cover earlier ones where they overlap.
void OverlayLayers::drawStaticOverlays(QImage& frame) const {
  logo_.DrawTo(frame);
  label_.DrawTo(frame);
  newsBackground_.DrawTo(frame);
  newsText_.DrawTo(frame);
}

void OverlayLayers::publishTextures(HardwareCanvas& canvas) const {
  // A logo texture already on the canvas is kept, so it is not sent again for each slide.
  if (!logo_.isEmpty() && canvas.indexOfTexture(kLogoTexture) < 0) canvas.addOrReplaceTexture(kLogoTexture, logo_.Bitmap);
  if (!label_.isEmpty()) {
    canvas.addOrReplaceTexture(kLabelTexture, label_.Bitmap);
  } else if (const int index = canvas.indexOfTexture(kLabelTexture); index >= 0) {
    canvas.removeTexture(index);
  }
  // Unlike the label, an empty news holder leaves the canvas's earlier texture in place.
  if (!newsBackground_.isEmpty()) canvas.addOrReplaceTexture(kNewsBackgroundTexture, newsBackground_.Bitmap);
  if (!newsText_.isEmpty()) canvas.addOrReplaceTexture(kNewsTextTexture, newsText_.Bitmap);
}

void OverlayLayers::attachTo(FrameComposer& composer, const package::SaverPackage& package) {
  composer.addOverlay([this, &package](QImage& screencopy, const ComposedFrame&, int itemIndex) {
    if (itemIndex < 0 || itemIndex >= int(package.items.size())) return;
    prepareItem(package.items[size_t(itemIndex)], screencopy.size());
    // Runs before drawing, so a renewed news band already shows in this frame.
    if (newsBandPreparer_) newsBandPreparer_(newsBackground_, newsText_, screencopy.size(), itemIndex);
    drawStaticOverlays(screencopy);
  });
}

}  // namespace slideshow
