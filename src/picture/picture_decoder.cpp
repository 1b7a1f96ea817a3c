#include "picture_decoder.h"

#include "bmp_header.h"
#include "jpeg_decoder.h"
#include "png_transparency.h"

#include <QBuffer>
#include <QImageReader>

#include <cstdint>

namespace slideshow {
namespace {


// A QImageReader over bytes in memory, limited to what the budget allows.
class MemoryImageReader {
 public:
  MemoryImageReader(const QByteArray& bytes, const QByteArray& format) : data_(bytes), buffer_(&data_) {
    buffer_.open(QIODevice::ReadOnly);
    reader_.setDevice(&buffer_);
    if (!format.isEmpty()) reader_.setFormat(format);
    reader_.setAutoTransform(false);
    limitImageReaderAllocations();
  }
  QImageReader* operator->() { return &reader_; }

  // The size from the header, when it is within the budget.
  std::optional<QSize> size() {
    const QSize size = reader_.size();
    if (!withinPictureBudget(size)) return std::nullopt;
    return size;
  }

  // The picture, when it decodes to something within the budget.
  std::optional<QImage> read() {
    QImage image = reader_.read();
    if (image.isNull() || !withinPictureBudget(image.size())) return std::nullopt;
    return image;
  }

 private:
  QByteArray data_;  // shares the caller's bytes
  QBuffer buffer_;
  QImageReader reader_;
};

QByteArray formatHint(const QByteArray& ext) {
  QByteArray hint = ext.toLower();
  if (hint.startsWith('.')) hint.remove(0, 1);
  return hint;
}

// Colours kept as they are, alpha 255 everywhere.
QImage opaque(QImage image) {
  if (!image.hasAlphaChannel()) return std::move(image).convertToFormat(QImage::Format_RGB32);
  image = std::move(image).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] |= 0xFF000000u;
  }
  image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

// Transparent pixels take the key colour at alpha 0; true when there were any.
bool keyTransparentPixels(QImage& image, QRgb keyColor) {
  const QRgb key = keyColor & 0x00FFFFFFu;
  bool keyed = false;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) == 0) {
        line[x] = key;
        keyed = true;
      }
    }
  }
  return keyed;
}

std::optional<DecodedPicture> decodeJpegPicture(const QByteArray& bytes, QSize coverSize) {
  const auto header = readJpegHeader(bytes);
  if (!header || !withinPictureBudget(header->stored)) return std::nullopt;
  auto image = decodeJpeg(bytes, *header, coverSize);
  if (!image) return std::nullopt;
  return DecodedPicture{std::move(*image), header->upright(), false, 1};
}

// The pixels are copied with alpha 255, then take the PNG's transparency:
// one transparent colour (grey or colour with a tRNS chunk) gets alpha 0 at
// exactly that value, an alpha channel (grey+alpha, colour+alpha) is kept.
// A palette PNG with a tRNS chunk keeps each entry's alpha, as every viewer
// shows it (the usual case is one entry at alpha 0: that is its transparent
// colour); entries past the chunk's end are opaque.
std::optional<DecodedPicture> decodePngPicture(const QByteArray& bytes) {
  const auto info = readPngInfo(bytes);
  if (!info || !withinPictureBudget(info->size)) return std::nullopt;
  const bool keyed = hasTransparentColor(*info);
  MemoryImageReader reader(keyed ? withoutTransparencyChunk(bytes, *info) : bytes, "png");
  auto image = reader.read();
  if (!image || image->size() != info->size) return std::nullopt;
  if (keyed) {
    QImage picture = keyTransparentColor(*image, *info);
    if (picture.isNull()) return std::nullopt;
    return DecodedPicture{std::move(picture), info->size, true, 1};
  }
  if (!info->hasAlpha()) return DecodedPicture{opaque(std::move(*image)), info->size, false, 1};
  return DecodedPicture{std::move(*image).convertToFormat(QImage::Format_ARGB32), info->size, true, 1};
}

// The first frame, with the transparent colour keyed out.
std::optional<DecodedPicture> decodeGifPicture(const QByteArray& bytes, QRgb keyColor) {
  MemoryImageReader reader(bytes, "gif");
  if (!reader.size()) return std::nullopt;
  const int frames = reader->imageCount();
  if (frames < 1) return std::nullopt;
  auto image = reader.read();
  if (!image) return std::nullopt;
  QImage frame = std::move(*image).convertToFormat(QImage::Format_ARGB32);
  const bool keyed = keyTransparentPixels(frame, keyColor);
  if (!keyed) frame.reinterpretAsFormat(QImage::Format_RGB32);  // every alpha is 255 already
  const QSize size = frame.size();
  return DecodedPicture{std::move(frame), size, keyed, frames};
}

std::optional<DecodedPicture> decodeBmpPicture(const QByteArray& bytes) {
  const auto size = checkedBmpSize(bytes);
  if (!size || !withinPictureBudget(*size)) return std::nullopt;
  MemoryImageReader reader(bytes, "bmp");
  if (reader.size() != size) return std::nullopt;
  auto image = reader.read();
  if (!image) return std::nullopt;
  return DecodedPicture{opaque(std::move(*image)), *size, false, 1};
}

// Whatever Qt's readers know, the format guessed from the extension, then
// from the content. A reader that cannot tell the size beforehand is still
// held to the budget by the allocation limit.
std::optional<DecodedPicture> decodeOtherPicture(const QByteArray& bytes, const QByteArray& ext) {
  MemoryImageReader reader(bytes, formatHint(ext));
  const bool sizeKnown = reader->size().isValid();
  if (sizeKnown && !reader.size()) return std::nullopt;
  auto image = reader.read();
  if (!image) return std::nullopt;
  const QSize size = image->size();
  return DecodedPicture{opaque(std::move(*image)), size, false, 1};
}

}  // namespace

PictureKind pictureKindForExtension(const QByteArray& ext) {
  const QByteArray upper = ext.toUpper();
  if (upper == ".GIF") return PictureKind::Gif;
  if (upper == ".PNG") return PictureKind::Png;
  if (upper == ".JPG" || upper == ".JPEG") return PictureKind::Jpeg;
  if (upper == ".BMP") return PictureKind::Bmp;
  return PictureKind::Other;
}

std::optional<QSize> peekPictureSize(const QByteArray& bytes, const QByteArray& ext) {
  std::optional<QSize> size;
  switch (pictureKindForExtension(ext)) {
    case PictureKind::Jpeg:
      if (const auto header = readJpegHeader(bytes); header && withinPictureBudget(header->stored))
        size = header->upright();
      break;
    case PictureKind::Png:
      if (const auto info = readPngInfo(bytes)) size = info->size;
      break;
    case PictureKind::Bmp:
      size = checkedBmpSize(bytes);
      break;
    case PictureKind::Gif:
      size = MemoryImageReader(bytes, "gif").size();
      break;
    case PictureKind::Other:
      size = MemoryImageReader(bytes, formatHint(ext)).size();
      break;
  }
  if (!size || !withinPictureBudget(*size)) return std::nullopt;
  return size;
}

std::optional<DecodedPicture> decodePicture(const QByteArray& bytes, const QByteArray& ext, QSize coverSize,
                                            QRgb keyColor) {
  switch (pictureKindForExtension(ext)) {
    case PictureKind::Jpeg: return decodeJpegPicture(bytes, coverSize);
    case PictureKind::Png: return decodePngPicture(bytes);
    case PictureKind::Gif: return decodeGifPicture(bytes, keyColor);
    case PictureKind::Bmp: return decodeBmpPicture(bytes);
    case PictureKind::Other: return decodeOtherPicture(bytes, ext);
  }
  return std::nullopt;
}

}  // namespace slideshow
