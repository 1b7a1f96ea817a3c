#pragma once

#include "bilinear_affine.h"
#include "random.h"
#include "saver_package.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace slideshow {

// One item composed for one screen.
struct ComposedFrame {
  // The whole screen: background, the picture placed and scaled, the white
  // border and the static overlays. Format_RGB32.
  QImage screencopy;
  // The picture at its placed size for the per-tick redraw, transparent
  // around it: one pixel on every side with tilt, plus the 20-pixel white
  // border when the item asks for it. Format_ARGB32_Premultiplied, or
  // Format_RGB32 when every pixel is opaque.
  QImage imageFrame;
  // imageFrame made ready for the slow motion's kernel, when the slide was
  // composed ahead for a show with slow motion: imageFrame is then a view of
  // its pixels, so the placed picture is held once.
  BilinearAffine::PaddedPicture motionPicture;
  // The decoded picture after flips, grey scale and mask (MemImage):
  // Format_ARGB32, or Format_RGB32 when it is opaque.
  QImage picture;
  // Where the picture itself was drawn on screencopy (may reach outside it).
  QRect placedRect;
  // The picture rectangle of the per-tick redraw: placedRect, grown by the
  // border width on every side when the white border is drawn.
  QRect pictureRect;
  int sizeMode = 0;      // the mode that placed it (the item's, or the global one)
  bool hasAlpha = false; // the picture carries alpha (a transparent PNG or GIF, or a mask)
  bool animated = false; // a GIF of more than one frame (its first frame is shown)
  QByteArray animationBytes;  // the GIF's bytes when animated: its reader needs them, read once per slide
  bool whiteBorder = false;
};

// Settings of the show that the composition depends on.
struct CompositionSettings {
  int stretch = 0;                   // the global size-and-position mode, for items whose own is −1
  QRgb colour1 = qRgb(0, 0, 0);      // the background colour that keyed-out GIF pixels take
  bool slideZoomTilt = false;        // ImageFrame keeps a clear one-pixel edge for tilted drawing
  bool slowMotion = false;           // the slow zoom, pan and tilt draws ImageFrame on every tick
  bool keepPreviousFrame = false;    // the slide's end draws ImageFrame into the next background
};

// How much of a composition is done, and what it keeps.
struct ComposeOptions {
  // Without: the static overlays are left to drawOverlays, and the rest may
  // be composed on any thread.
  bool withOverlays = true;
  // Without: `picture` stays null, and the decoded picture and its decode
  // buffer go as soon as it is scaled, before the screen is drawn.
  bool keepPicture = true;
  // A still picture also gets `motionPicture`, and imageFrame becomes a view
  // of it. The screen is drawn after the padding, from the padded pixels
  // where imageFrame is the scaled picture itself, so the placed picture is
  // never held three times over.
  bool padForSlowMotion = false;
  // Without: a still picture gets no imageFrame. Nothing draws it again
  // where nothing moves; the frame it was shown as is its picture then.
  bool keepImageFrame = true;
};

// Turns one picture item of the package into the frame of one screen: reads
// and decodes its bytes, applies its effects and mask, places it by its size
// mode and builds the scaled picture. Items that cannot be read or decoded,
// or that decode to no pixels, give no frame; the show skips them.
class FrameComposer {
 public:
  // Draws a static overlay (logo, item label, news band) onto the composed
  // screen, in the order they were added, after the white border.
  using OverlayDrawer = std::function<void(QImage& screencopy, const ComposedFrame& frame, int itemIndex)>;
  // Told the trace text of each step of the composition as that step ends
  // ("Time taken to init memimage: "), so LoadImage can time its steps.
  using StepMark = std::function<void(const char* text)>;

  FrameComposer(const package::SaverPackage& package, CompositionSettings settings);

  void addOverlay(OverlayDrawer drawer) { overlays_.push_back(std::move(drawer)); }
  const CompositionSettings& settings() const { return settings_; }

  // The frame of item `itemIndex` on a screen of `screenSize` whose
  // background is `background` (drawn at the top left, alpha ignored).
  // Random positions come from `random`. nullopt with a one-line reason in
  // `error` when the item gives no frame.
  std::optional<ComposedFrame> compose(int itemIndex, QSize screenSize, const QImage& background,
                                       platform::Random& random, QString* error = nullptr) const;
  // The same from the item's bytes, already read (itemBytes); `mark` hears
  // each step as it ends.
  std::optional<ComposedFrame> compose(int itemIndex, const QByteArray& bytes, QSize screenSize,
                                       const QImage& background, platform::Random& random, QString* error,
                                       const StepMark& mark, ComposeOptions options = {}) const;
  // Draws the static overlays (logo, item label, news band) onto the frame.
  void drawOverlays(ComposedFrame& frame, int itemIndex) const;

  // The bytes of an item: its ExternalFile when it has one (at most
  // kMaxExternalItemBytes), else its block of the package, inflated.
  static std::optional<QByteArray> itemBytes(const package::SaverPackage& package, int itemIndex,
                                             QString* error = nullptr);

  static constexpr qint64 kMaxExternalItemBytes = qint64(512) << 20;

 private:
  const package::SaverPackage& package_;
  CompositionSettings settings_;
  std::vector<OverlayDrawer> overlays_;
};

}  // namespace slideshow
