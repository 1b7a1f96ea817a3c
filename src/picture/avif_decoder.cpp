#include "avif_decoder.h"

#include "area_reduction.h"
#include "library_picture.h"

#include <avif/avif.h>

#include <QTransform>

#include <memory>

namespace slideshow {
namespace {

struct DecoderFree {
  void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
using Decoder = std::unique_ptr<avifDecoder, DecoderFree>;

// The decoder with the container parsed (the bytes must outlive it); null
// when it cannot be read.
Decoder parse(const QByteArray& bytes) {
  Decoder decoder(avifDecoderCreate());
  if (!decoder) return {};
  decoder->maxThreads = 2;
  decoder->ignoreExif = AVIF_TRUE;
  decoder->ignoreXMP = AVIF_TRUE;
  decoder->imageSizeLimit = uint32_t(kMaxPicturePixels);
  if (avifDecoderSetIOMemory(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())) !=
          AVIF_RESULT_OK ||
      avifDecoderParse(decoder.get()) != AVIF_RESULT_OK) {
    return {};
  }
  return decoder;
}

bool turnsSideways(const avifImage* image) {
  return (image->transformFlags & AVIF_TRANSFORM_IROT) && (image->irot.angle & 1);
}

QSize storedSize(const avifImage* image) { return QSize(int(image->width), int(image->height)); }

bool toRgb(avifImage* image, uchar* into, qsizetype rowBytes) { return AvifDecoder::toArgb(image, into, rowBytes); }

// An opaque picture larger than `cover` in both directions, converted a
// strip of rows at a time straight into the area reduction, so that its
// 32-bit full size is never held; null when that does not apply.
QImage reducedInStrips(avifImage* image, QSize cover) {
  const QSize stored = storedSize(image);
  if (cover.isEmpty() || !AreaReduction::reduces(stored, cover)) return {};
  AreaReduction reduction(stored, cover);
  constexpr int kStripRows = 64;  // even, so that 4:2:0 chroma rows start with their strip
  QImage strip(stored.width(), kStripRows, QImage::Format_RGB32);
  std::unique_ptr<avifImage, void (*)(avifImage*)> view(avifImageCreateEmpty(), avifImageDestroy);
  if (reduction.isNull() || strip.isNull() || !view) return {};
  for (int top = 0; top < stored.height(); top += kStripRows) {
    const int rows = qMin(kStripRows, stored.height() - top);
    const avifCropRect rect{0, uint32_t(top), uint32_t(stored.width()), uint32_t(rows)};
    if (avifImageSetViewRect(view.get(), image, &rect) != AVIF_RESULT_OK ||
        !toRgb(view.get(), strip.bits(), strip.bytesPerLine())) {
      return {};
    }
    for (int y = 0; y < rows; ++y) reduction.addRow(reinterpret_cast<const uint32_t*>(strip.constScanLine(y)));
  }
  return reduction.take();
}

}  // namespace

QSize AvifDecoder::shownSize(const avifImage* image) {
  const QSize stored = storedSize(image);
  return turnsSideways(image) ? stored.transposed() : stored;
}

// The stored picture turned anti-clockwise by the rotation, then mirrored.
QImage AvifDecoder::orient(QImage picture, const avifImage* image) {
  if ((image->transformFlags & AVIF_TRANSFORM_IROT) && image->irot.angle != 0)
    picture = picture.transformed(QTransform().rotate(-90.0 * image->irot.angle));
  if (image->transformFlags & AVIF_TRANSFORM_IMIR) {
    const bool leftRight = image->imir.mode == 1;
    picture = std::move(picture).mirrored(leftRight, !leftRight);
  }
  return picture;
}

// `image` may be a view of some of the picture's rows.
bool AvifDecoder::toArgb(avifImage* image, uchar* into, qsizetype rowBytes) {
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, image);
  rgb.depth = 8;  // 10- and 12-bit pictures come as 8 bits
  rgb.format = AVIF_RGB_FORMAT_BGRA;  // 0xAARRGGBB in memory order on little-endian
  rgb.pixels = into;
  rgb.rowBytes = uint32_t(rowBytes);
  return avifImageYUVToRGB(image, &rgb) == AVIF_RESULT_OK;
}

std::optional<QSize> AvifDecoder::peekSize(const QByteArray& bytes) {
  const Decoder decoder = parse(bytes);
  if (!decoder || !decoder->image) return std::nullopt;
  return shownSize(decoder->image);
}

std::optional<DecodedPicture> AvifDecoder::decode(const QByteArray& bytes, QSize cover, const PictureBudget& budget,
                                                  QString* reason) {
  const Decoder decoder = parse(bytes);
  if (!decoder || !decoder->image) return std::nullopt;
  const QSize fullSize = shownSize(decoder->image);
  const QSize stored = storedSize(decoder->image);
  if (!withinPictureBudget(stored, budget)) return std::nullopt;
  // The decoded planes (16 bits a sample above 8 bits, alpha among them) and
  // the 32-bit picture made from them.
  const qint64 pixels = qint64(stored.width()) * stored.height();
  const qint64 cost = pixels * (decoder->image->depth > 8 ? 8 : 4) + pictureBytes(stored, QImage::Format_ARGB32);
  if (!withinByteBudget(cost, QStringLiteral("an AVIF of %1 x %2").arg(fullSize.width()).arg(fullSize.height()),
                        budget, reason)) {
    return std::nullopt;
  }
  if (avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK) return std::nullopt;
  avifImage* image = decoder->image;
  if (storedSize(image) != stored) return std::nullopt;
  const bool alpha = image->alphaPlane != nullptr;

  const QSize storedCover = turnsSideways(image) ? cover.transposed() : cover;
  QImage picture = alpha ? QImage() : reducedInStrips(image, storedCover);
  if (picture.isNull()) {
    picture = QImage(stored, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull() || !toRgb(image, picture.bits(), picture.bytesPerLine())) return std::nullopt;
  }
  const QByteArray icc(reinterpret_cast<const char*>(image->icc.data), qsizetype(image->icc.size));
  picture = orient(std::move(picture), image);
  picture = LibraryPicture::toSrgb(std::move(picture), icc);
  return DecodedPicture{std::move(picture), fullSize, alpha, 1};
}

}  // namespace slideshow
