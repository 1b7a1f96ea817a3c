#include "frame_composer.h"

#include "background_row.h"
#include "extraction.h"
#include "mask_loader.h"
#include "picture_budget.h"
#include "picture_buffer_pool.h"
#include "picture_decoder.h"
#include "picture_effects.h"
#include "placement.h"

#include <QFile>
#include <QPainter>

namespace slideshow {
namespace {

std::nullopt_t fail(QString* error, const QString& reason) {
  if (error) *error = reason;
  return std::nullopt;
}

bool naturalSizeMode(int mode) { return mode == kSizeNaturalCentred || mode == kSizeNaturalRandom; }

// Whether the picture rectangle of `mode` stays within the pixel budget. Only
// filling can grow without bound (a thin sliver filling the screen); every
// other mode stays within the screen or the picture's own size.
bool placeable(int mode, QSize screen, QSize picture) {
  if (mode != kSizeFill) return true;
  const double W = screen.width(), H = screen.height();
  const double w = picture.width(), h = picture.height();
  const double area = W / w >= H / h ? W * (h * W / w) : H * (w * H / h);
  return area <= double(kMaxPicturePixels);
}

// The screen's frame starts as its background with alpha reset to 255;
// where the background does not reach, colour 1 shows.
QImage startScreencopy(QSize screenSize, const QImage& background, QRgb colour1) {
  if (isBackgroundRow(background, screenSize)) return fullBackground(background, screenSize);
  if (background.size() == screenSize) return background.convertToFormat(QImage::Format_RGB32);
  QImage frame(screenSize, QImage::Format_RGB32);
  if (frame.isNull()) return frame;
  frame.fill(colour1);
  if (!background.isNull()) {
    QPainter painter(&frame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, background.convertToFormat(QImage::Format_RGB32));
  }
  return frame;
}

// The part of `screen` at `place` as an image of its own that writes into
// the screen's pixels (`place` lies inside the screen).
QImage placeOn(QImage& screen, const QRect& place) {
  uchar* topLeft = screen.bits() + place.y() * screen.bytesPerLine() + place.x() * 4;
  return QImage(topLeft, place.width(), place.height(), screen.bytesPerLine(), QImage::Format_RGB32);
}

// ImageFrame: the scaled picture inside a clear edge of `margin` pixels, the
// white border's outlines in the outer part of the edge when asked for.
QImage buildImageFrame(const QImage& layer, QSize placedSize, bool tilt, bool border) {
  const int edge = tilt ? 1 : 0;
  const int margin = edge + (border ? kWhiteBorderWidth : 0);
  const QSize size(placedSize.width() + 2 * margin, placedSize.height() + 2 * margin);
  // An opaque picture without any edge is its own frame.
  if (margin == 0 && (layer.isNull() || layer.format() == QImage::Format_RGB32)) return layer;

  QImage frame(size, QImage::Format_ARGB32_Premultiplied);
  if (frame.isNull()) return frame;
  frame.fill(0);
  if (!layer.isNull()) {
    // Onto clear pixels, blending leaves the picture as it is: copy it.
    QPainter painter(&frame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(margin, margin, layer);
  }
  if (border) {
    for (int i = 0; i < kWhiteBorderWidth; ++i) {
      const int inset = edge + i;
      drawOutline(frame, QRect(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset), kBorderWhite);
    }
  }
  return frame;
}

}  // namespace

FrameComposer::FrameComposer(const package::SaverPackage& package, CompositionSettings settings)
    : package_(package), settings_(settings) {}

std::optional<QByteArray> FrameComposer::itemBytes(const package::SaverPackage& package, int itemIndex,
                                                   QString* error) {
  if (itemIndex < 0 || itemIndex >= int(package.items.size())) {
    return fail(error, QStringLiteral("there is no item %1").arg(itemIndex));
  }
  const QString external =
      itemIndex < int(package.extraItems.size()) ? package.extraItems[itemIndex].ExternalFile : QString();
  if (external.isEmpty()) {
    auto bytes = package::readBlock(package, package.itemBlock(itemIndex));
    if (!bytes) return fail(error, QStringLiteral("the data of item %1 are damaged").arg(itemIndex));
    return bytes;
  }
  QFile file(external);
  if (!file.open(QIODevice::ReadOnly)) {
    return fail(error, QStringLiteral("the file of item %1 cannot be read: %2").arg(itemIndex).arg(file.errorString()));
  }
  if (file.size() > kMaxExternalItemBytes) {
    return fail(error, QStringLiteral("the file of item %1 is too large").arg(itemIndex));
  }
  QByteArray bytes = file.readAll();
  if (bytes.size() > kMaxExternalItemBytes || file.error() != QFileDevice::NoError) {
    return fail(error, QStringLiteral("the file of item %1 cannot be read").arg(itemIndex));
  }
  return bytes;
}

std::optional<ComposedFrame> FrameComposer::compose(int itemIndex, QSize screenSize, const QImage& background,
                                                    platform::Random& random, QString* error) const {
  if (itemIndex < 0 || itemIndex >= int(package_.items.size())) {
    return fail(error, QStringLiteral("there is no item %1").arg(itemIndex));
  }
  if (screenSize.isEmpty()) return fail(error, QStringLiteral("the screen has no pixels"));
  const auto bytes = itemBytes(package_, itemIndex, error);
  if (!bytes) return std::nullopt;
  return compose(itemIndex, *bytes, screenSize, background, random, error, {});
}

std::optional<ComposedFrame> FrameComposer::compose(int itemIndex, const QByteArray& bytes, QSize screenSize,
                                                    const QImage& background, platform::Random& random,
                                                    QString* error, const StepMark& stepMark,
                                                    ComposeOptions options) const {
  if (itemIndex < 0 || itemIndex >= int(package_.items.size())) {
    return fail(error, QStringLiteral("there is no item %1").arg(itemIndex));
  }
  if (screenSize.isEmpty()) return fail(error, QStringLiteral("the screen has no pixels"));
  const package::TSaverItem& item = package_.items[itemIndex];
  const auto mark = [&stepMark](const char* text) {
    if (stepMark) stepMark(text);
  };
  // The first bytes name the format; the extension only where they say nothing.
  const PictureKind kind = pictureKindOf(bytes, item.Ext);

  ComposedFrame frame;
  frame.sizeMode = item.SizeMode == -1 ? settings_.stretch : item.SizeMode;
  const auto tooLarge = [&] { return fail(error, QStringLiteral("item %1 is too large to place").arg(itemIndex)); };

  // Placement needs only the picture's full size, which the header gives;
  // knowing the rectangle first lets a JPEG decode at the smallest scale that
  // still covers it. Natural sizes decode whole.
  const std::optional<QSize> peeked = peekPictureSize(bytes, item.Ext);
  const bool placedEarly = peeked && !peeked->isEmpty();
  QSize coverSize;
  if (placedEarly) {
    if (!placeable(frame.sizeMode, screenSize, *peeked)) return tooLarge();
    frame.placedRect = placePicture(frame.sizeMode, screenSize, *peeked, random);
    if (!naturalSizeMode(frame.sizeMode)) coverSize = frame.placedRect.size();
  }

  // Extensions without a decoder of their own go to the general loader.
  if (kind == PictureKind::Other) mark("Time taken before LoadFromFile: ");
  // A photo that only shrinks to its rectangle, with nothing to do to it at
  // full size first, is reduced while it decodes: the same pixels, without
  // the full-size decode.
  const bool reducesWhileDecoding = kind == PictureKind::Jpeg && !coverSize.isEmpty() && !options.keepPicture &&
                                    !(item.ImageFlags & kPixelEffects) && !maskExists(package_, item.MaskIndex);
  // Where no copy of the placed picture is kept, and the picture lies wholly
  // on the screen, the rows are reduced straight into their place on it.
  QImage straight;
  if (reducesWhileDecoding && !options.keepImageFrame && !options.padForSlowMotion &&
      QRect(QPoint(), screenSize).contains(frame.placedRect)) {
    straight = startScreencopy(screenSize, background, settings_.colour1);
  }
  std::optional<DecodedPicture> decoded;
  if (!straight.isNull()) decoded = decodePictureReduced(bytes, coverSize, {}, placeOn(straight, frame.placedRect));
  if (!decoded) straight = QImage();
  if (reducesWhileDecoding && !decoded) decoded = decodePictureReduced(bytes, coverSize);
  QString refusal;  // why the decoder refused the picture, when it did
  if (!decoded) decoded = decodePicture(bytes, item.Ext, coverSize, settings_.colour1, {}, &refusal);
  if (kind == PictureKind::Other) mark("Time taken to LoadFromFile: ");
  if (!decoded && !refusal.isEmpty()) {
    return fail(error, QStringLiteral("item %1 is over the picture budget: %2").arg(itemIndex).arg(refusal));
  }
  if (!decoded) return fail(error, QStringLiteral("item %1 cannot be decoded").arg(itemIndex));
  if (decoded->fullSize.isEmpty() || decoded->image.isNull()) {
    return fail(error, QStringLiteral("item %1 has no pixels").arg(itemIndex));
  }
  if (!placedEarly || *peeked != decoded->fullSize) {
    if (!placeable(frame.sizeMode, screenSize, decoded->fullSize)) return tooLarge();
    frame.placedRect = placePicture(frame.sizeMode, screenSize, decoded->fullSize, random);
  }

  mark("Time taken to init memimage: ");

  // A GIF, an animated WebP or an AVIF sequence.
  frame.animated = decoded->frameCount > 1 && !animationFormat(bytes).isEmpty();
  if (frame.animated) frame.animationBytes = bytes;  // shared, not copied
  frame.hasAlpha = decoded->hasAlpha;
  // The decoder has already taken the first frame and keyed out its
  // transparent colour; the GIF steps are traced all the same.
  if (kind == PictureKind::Gif) mark("Time taken before process GIF: ");
  if (frame.animated) {
    mark("Time taken to process GIF: ");
    mark("Time taken to make GIF transparent: ");
  }
  // A still picture without alpha is opaque: RGB32 holds it with alpha 255.
  const bool keepsAlpha = frame.hasAlpha || frame.animated;
  const bool drawsGraphic = !frame.animated && kind != PictureKind::Png;
  if (drawsGraphic) mark("Time taken before draw graphic: ");
  QImage picture = std::move(decoded->image)
                       .convertToFormat(keepsAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (drawsGraphic) mark("Time taken to draw graphic: ");
  applyEffects(picture, item.ImageFlags);
  if (maskExists(package_, item.MaskIndex)) {
    applyMask(picture, LoadMask(package_, item.MaskIndex), !keepsAlpha);
    frame.hasAlpha = true;
  }
  if (picture.isNull()) return fail(error, QStringLiteral("item %1 has no pixels").arg(itemIndex));

  mark("Time taken before draw to screencopy: ");
  // Scaled once: the same layer goes onto the screen and into ImageFrame.
  QImage layer;
  if (!frame.placedRect.isEmpty()) {
    layer = picture.size() == frame.placedRect.size()
                ? picture
                : picture.scaled(frame.placedRect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (layer.isNull()) return tooLarge();
    if (layer.format() == QImage::Format_ARGB32) layer.convertTo(QImage::Format_ARGB32_Premultiplied);
  }
  if (!options.keepPicture) {
    // The decode buffer is not kept for the next picture either: a slide
    // composed ahead would hold it all the while it waits.
    picture = QImage();
    releasePooledBuffers();
  }
  frame.whiteBorder = (item.ImageFlags & kWhiteBorder) && !frame.animated;
  bool framed = false;
  if (options.padForSlowMotion && !frame.animated) {
    frame.imageFrame = buildImageFrame(layer, frame.placedRect.size(), settings_.slideZoomTilt, frame.whiteBorder);
    framed = true;
    if (!frame.imageFrame.isNull()) {
      frame.motionPicture = BilinearAffine::pad(frame.imageFrame, BilinearAffine::Edge::Clear);
      const QImage inside = frame.motionPicture.inside();
      if (inside.size() == frame.imageFrame.size()) {
        // An opaque layer without an edge is ImageFrame itself: its padded
        // copy holds the same pixels, opaque, and draws the same screen.
        if (frame.imageFrame.cacheKey() == layer.cacheKey()) layer = inside;
        frame.imageFrame = inside;
      }
    }
  }

  const bool drawnStraight = !straight.isNull();
  // An opaque picture that covers the whole screen, of which no ImageFrame
  // is kept, is the screen as it is, with no background drawn under it first.
  const bool coversScreen = !drawnStraight && !framed && !options.keepImageFrame && !frame.animated &&
                            layer.format() == QImage::Format_RGB32 && frame.placedRect == QRect(QPoint(), screenSize);
  if (drawnStraight) {
    frame.screencopy = std::move(straight);
  } else {
    frame.screencopy = coversScreen ? layer : startScreencopy(screenSize, background, settings_.colour1);
  }
  if (frame.screencopy.isNull()) return fail(error, QStringLiteral("the screen is too large"));
  if (!layer.isNull() && !drawnStraight && !coversScreen) {
    QPainter painter(&frame.screencopy);
    painter.drawImage(frame.placedRect.topLeft(), layer);
  }
  mark("Time taken to draw to screencopy: ");

  if (frame.whiteBorder) drawWhiteBorder(frame.screencopy, frame.placedRect);
  frame.pictureRect = frame.whiteBorder
                          ? frame.placedRect.adjusted(-kWhiteBorderWidth, -kWhiteBorderWidth, kWhiteBorderWidth,
                                                      kWhiteBorderWidth)
                          : frame.placedRect;

  if (!framed && (options.keepImageFrame || frame.animated)) {
    frame.imageFrame = buildImageFrame(layer, frame.placedRect.size(), settings_.slideZoomTilt, frame.whiteBorder);
  }
  frame.picture = std::move(picture);
  // A decoded picture of the placed size was the layer, given up to the pool
  // by the padding just now.
  if (!options.keepPicture) releasePooledBuffers();
  mark("Time taken to init ImageFrame: ");

  if (options.withOverlays) {
    drawOverlays(frame, itemIndex);
    mark("Time taken to draw overlays: ");
  }
  return frame;
}

void FrameComposer::drawOverlays(ComposedFrame& frame, int itemIndex) const {
  for (const OverlayDrawer& draw : overlays_) draw(frame.screencopy, frame, itemIndex);
}

}  // namespace slideshow
