#pragma once

#include "picture_budget.h"

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QSize>

#include <optional>

namespace slideshow {

// The decoder an item's extension asks for.
enum class PictureKind { Gif, Png, Jpeg, Bmp, Heif, Avif, JpegXl, Other };

// ".GIF", ".PNG", ".JPG"/".JPEG", ".BMP" in any letter case; Other for the rest.
PictureKind pictureKindForExtension(const QByteArray& ext);

// The decoder the picture's first bytes name (JPEG, PNG, GIF, BMP, HEIF by its
// container's brands, AVIF, JPEG XL; Other for TIFF and WebP); nullopt when
// they name none of these.
std::optional<PictureKind> pictureKindForBytes(const QByteArray& bytes);

// The decoder for a picture: the one its first bytes name, so that a PNG
// stored as ".jpg" is still read; the extension's only where the bytes say
// nothing. Whether an item is a picture at all stays with its extension.
PictureKind pictureKindOf(const QByteArray& bytes, const QByteArray& ext);

// The picture's full size (upright, for a JPEG with an Exif orientation), read
// from its header without decoding pixels; nullopt when it is not a readable
// picture, is 0 wide or high, or exceeds kMaxPicturePixels.
std::optional<QSize> peekPictureSize(const QByteArray& bytes, const QByteArray& ext,
                                    const PictureBudget& budget = {});

struct DecodedPicture {
  QImage image;           // Format_ARGB32 (straight alpha) when hasAlpha, else Format_RGB32
  QSize fullSize;         // the picture's full size upright; placement uses this, not image.size()
  bool hasAlpha = false;  // a PNG with a transparent colour or an alpha channel; a keyed GIF
  int frameCount = 1;     // GIF or animated WebP frames; the first one is decoded
};

// Decodes a picture by pictureKindOf.
// `coverSize`: the rectangle the picture will occupy on screen. A JPEG decodes
// at the smallest DCT scale (1/1, 1/2, 1/4, 1/8) whose upright size still
// covers it in both directions; an empty coverSize means full size. Other
// formats decode at full size.
// `keyColor`: a transparent GIF pixel becomes this colour (its alpha byte is
// ignored) with alpha 0, so that linear scaling blends the picture's edge
// towards the background.
// A large opaque PNG (see kPngReductionFactor) is read reduced to coverSize.
// nullopt for anything that cannot be decoded or is over the budget. The
// size, and the memory the reader and any conversion will take, are checked
// before any pixel memory is allocated; a picture over the byte budget is
// named in the trace, and in `reason` when given.
std::optional<DecodedPicture> decodePicture(const QByteArray& bytes, const QByteArray& ext, QSize coverSize,
                                            QRgb keyColor, const PictureBudget& budget = {},
                                            QString* reason = nullptr);

// An opaque PNG is read reduced to its cover when its full size has more than
// this many times the cover's pixels and takes more than kPngReductionBytes:
// a 24-megapixel scan on a 1080p screen is reduced, a photo-sized PNG (up to
// 4096 x 4096) or one shown near its size stays exactly as decoded.
inline constexpr qint64 kPngReductionFactor = 4;
inline constexpr qint64 kPngReductionBytes = qint64(64) * 1024 * 1024;

// A JPEG photo decoded straight to `target`, upright: the same pixels as
// decodePicture with `target` as its cover followed by Qt's smooth scaling to
// `target`, without the full decode ever being held. nullopt where that does
// not apply or does not go cleanly (another format, CMYK, an Exif turn, a
// decode no larger than `target`, a decoder warning), or over the budget:
// the caller then decodes whole, which reports a damaged stream as usual.
// With `into` (Format_RGB32 of size `target`, such as a view of a picture's
// place on a screen) the pixels are written there and it is the image.
std::optional<DecodedPicture> decodePictureReduced(const QByteArray& bytes, QSize target,
                                                   const PictureBudget& budget = {}, QImage into = QImage());

// Whether a GIF or an animated WebP of `frames` frames fits the budget: an
// animation counts what its playback holds (animationBytes on its canvas: a
// GIF's logical screen grown to hold every frame, a WebP's canvas), a single
// frame its decode. The trace names one that does not, and so does `reason`
// when given.
bool gifWithinBudget(const QByteArray& gif, int frames, const PictureBudget& budget = {}, QString* reason = nullptr);

// Whether an animation on `canvas` is small enough to animate (kMaxAnimatedCanvasPixels).
bool gifAnimatable(QSize canvas);

// The canvas a GIF's or an animated WebP's reader draws on, read from its
// blocks or its header; invalid when the header is cut off.
QSize gifCanvasSize(const QByteArray& gif);

// An animated WebP whose header does not say it has alpha, with the header
// saying so; other bytes as they are. Qt's reader clears its canvas only for
// a WebP with alpha, and a frame with alpha in it would otherwise be blended
// over uninitialised memory.
QByteArray webpCanvasCleared(const QByteArray& bytes);

// The reader format of bytes that play as an animation: "gif" for a GIF,
// "webp" for an animated WebP (the extended header with an ANIM chunk);
// empty for the rest.
QByteArray animationFormat(const QByteArray& bytes);

}  // namespace slideshow
