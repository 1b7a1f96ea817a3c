#include "picture_decoder.h"

#include "avif_decoder.h"
#include "avif_sequence.h"
#include "bmp_header.h"
#include "debug_log.h"
#include "exif_orientation.h"
#include "heif_decoder.h"
#include "jpeg_xl_decoder.h"
#include "jpeg_decoder.h"
#include "jpeg_reduced_decoder.h"
#include "png_transparency.h"
#include "stderr_capture.h"

#include <QBuffer>
#include <QImageReader>

#include <cstdint>

namespace slideshow {
namespace {


// The canvas a GIF reader draws on: the logical screen, grown to hold every
// frame's rectangle. Read from the blocks themselves: Qt's reader reports
// the first frame's size for a screen it finds implausible, and still
// allocates the whole screen when it reads. Invalid when the header is cut off.
QSize gifCanvas(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
  const qsizetype size = bytes.size();
  if (size < 13 || !bytes.startsWith("GIF")) return {};
  int width = p[6] | p[7] << 8;
  int height = p[8] | p[9] << 8;
  const auto colourTable = [](uchar flags) { return flags & 0x80 ? qsizetype(3) << ((flags & 7) + 1) : 0; };
  qsizetype at = 13 + colourTable(p[10]);
  const auto skipSubBlocks = [&] {
    while (at < size) {
      const uchar length = p[at++];
      if (length == 0) return true;
      at += length;
    }
    return false;
  };
  while (at < size) {
    const uchar introducer = p[at++];
    if (introducer == 0x21) {
      if (++at > size || !skipSubBlocks()) break;
    } else if (introducer == 0x2C) {
      if (at + 9 > size) break;
      width = qMax(width, (p[at] | p[at + 1] << 8) + (p[at + 4] | p[at + 5] << 8));
      height = qMax(height, (p[at + 2] | p[at + 3] << 8) + (p[at + 6] | p[at + 7] << 8));
      at += 9 + colourTable(p[at + 8]) + 1;
      if (!skipSubBlocks()) break;
    } else {
      break;
    }
  }
  return QSize(width, height);
}

// Whether the bytes are an animated WebP: the extended header with its
// animation flag, and the ANIM chunk among the chunks.
bool isAnimatedWebp(const QByteArray& bytes) {
  if (bytes.size() < 30 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WEBP" || bytes.mid(12, 4) != "VP8X") {
    return false;
  }
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
  if (!(p[20] & 0x02)) return false;
  const auto chunkLength = [p](qsizetype at) {
    return qsizetype(p[at + 4]) | qsizetype(p[at + 5]) << 8 | qsizetype(p[at + 6]) << 16 | qsizetype(p[at + 7]) << 24;
  };
  // Chunks are padded to an even length; the ANIM chunk comes before the frames.
  for (qsizetype at = 12; at + 8 <= bytes.size(); at += 8 + chunkLength(at) + (chunkLength(at) & 1)) {
    if (bytes.mid(at, 4) == "ANIM") return true;
    if (bytes.mid(at, 4) == "ANMF") return false;
  }
  return false;
}

// The canvas of an animated WebP, from its extended header (24-bit sizes,
// stored less one).
QSize webpCanvas(const QByteArray& bytes) {
  if (!isAnimatedWebp(bytes)) return {};
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
  return QSize((p[24] | p[25] << 8 | p[26] << 16) + 1, (p[27] | p[28] << 8 | p[29] << 16) + 1);
}

}  // namespace

QByteArray webpCanvasCleared(const QByteArray& bytes) {
  if (!isAnimatedWebp(bytes) || (bytes[20] & 0x10)) return bytes;
  QByteArray copy = bytes;
  copy[20] = char(copy[20] | 0x10);
  return copy;
}

namespace {

// The canvas an animation's reader draws on, GIF, animated WebP or AVIF
// sequence (its frames as shown, all of one size).
QSize animationCanvas(const QByteArray& bytes) {
  if (bytes.startsWith("GIF")) return gifCanvas(bytes);
  if (isAnimatedWebp(bytes)) return webpCanvas(bytes);
  AvifSequence sequence;
  if (pictureKindForBytes(bytes) == PictureKind::Avif && sequence.open(bytes)) return sequence.canvas();
  return {};
}

// "a PNG of 640 x 480": how the trace names a picture it skips.
QString describe(const char* kind, QSize size) {
  return QStringLiteral("%1 of %2 x %3").arg(QLatin1String(kind)).arg(size.width()).arg(size.height());
}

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

  // The size from the header, when it is within the pixel budget.
  std::optional<QSize> size(const PictureBudget& budget) {
    const QSize size = reader_.size();
    if (!withinPictureBudget(size, budget)) return std::nullopt;
    return size;
  }

  // The bytes of reading the picture and converting it to 32 bits a pixel,
  // from what the header says.
  qint64 decodeCost(QSize size) { return decodeBytes(size, reader_.imageFormat()); }

  // The picture, when it decodes to something within the pixel budget.
  std::optional<QImage> read(const PictureBudget& budget) {
    QImage image = reader_.read();
    if (image.isNull() || !withinPictureBudget(image.size(), budget)) return std::nullopt;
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

// What Qt's readers are told for a picture none of ours decodes: the format
// its first bytes name, else the extension's.
QByteArray otherFormat(const QByteArray& bytes, const QByteArray& ext) {
  if (bytes.startsWith(QByteArrayView("II*\0", 4)) || bytes.startsWith(QByteArrayView("MM\0*", 4))) return "tiff";
  if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return "webp";
  return formatHint(ext);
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

// The fuzzing build traces every comparison; one per pixel of a 44-megapixel
// canvas teaches it nothing and takes it seconds, so this loop is left out.
#if defined(__clang__)
#define SAVERKIT_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define SAVERKIT_NO_COVERAGE
#endif

// Transparent pixels take the key colour at alpha 0; true when there were any.
SAVERKIT_NO_COVERAGE bool keyTransparentPixels(QImage& image, QRgb keyColor) {
  const uint32_t key = keyColor & 0x00FFFFFFu;
  const int width = image.width();
  uint32_t keyedAny = 0;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (uint32_t* p = line; p != line + width; ++p) {
      const uint32_t transparent = *p < 0x01000000u;  // alpha 0
      keyedAny |= transparent;
      if (transparent) *p = key;
    }
  }
  return keyedAny != 0;
}

// The size a PNG is read at for `coverSize`: the cover itself when the full
// picture is opaque and far larger than it (more than kPngReductionFactor
// times its pixels and over kPngReductionBytes at full size); empty for a
// full-size read. Ordinary PNGs stay bit for bit as decoded. Qt's reduction
// averages straight colours, which for an opaque picture comes within two
// levels of the smooth scaling but would darken the edges of transparent
// ones: those are read whole.
QSize pngReducedSize(const PngInfo& info, QSize coverSize) {
  if (coverSize.isEmpty() || info.hasAlpha() || hasTransparentColor(info)) return {};
  const qint64 full = qint64(info.size.width()) * info.size.height();
  const qint64 cover = qint64(coverSize.width()) * coverSize.height();
  if (full <= kPngReductionFactor * cover || pictureBytes(info.size, QImage::Format_RGB32) <= kPngReductionBytes)
    return {};
  if (coverSize.width() >= info.size.width() || coverSize.height() >= info.size.height()) return {};
  return coverSize;
}

std::optional<DecodedPicture> decodeJpegPicture(const QByteArray& bytes, QSize coverSize,
                                                const PictureBudget& budget, QString* reason) {
  const auto header = readJpegHeader(bytes);
  if (!header || !withinPictureBudget(header->stored, budget)) return std::nullopt;
  // The decoded picture, and a turned copy while it is still alive.
  const QSize scaled = jpegScaledSize(header->stored, jpegScaleEighths(header->upright(), coverSize));
  const qint64 cost = pictureBytes(scaled, QImage::Format_RGB32) * (header->orientation == kOrientationUpright ? 1 : 2);
  if (!withinByteBudget(cost, describe("a JPEG", header->upright()), budget, reason)) return std::nullopt;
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
std::optional<DecodedPicture> decodePngPicture(const QByteArray& bytes, QSize coverSize, const PictureBudget& budget,
                                               QString* reason) {
  const auto info = readPngInfo(bytes);
  if (!info || !withinPictureBudget(info->size, budget)) return std::nullopt;
  const bool keyed = hasTransparentColor(*info);
  MemoryImageReader reader(keyed ? withoutTransparencyChunk(bytes, *info) : bytes, "png");
  if (const QSize reduced = pngReducedSize(*info, coverSize); !reduced.isEmpty()) {
    // Qt's PNG reader averages the rows into the smaller picture as it reads
    // them: the full-size picture is never held.
    if (!withinByteBudget(pictureBytes(reduced, QImage::Format_ARGB32), describe("a PNG", info->size), budget, reason))
      return std::nullopt;
    reader->setScaledSize(reduced);
    auto image = reader.read(budget);
    if (!image || image->size() != reduced) return std::nullopt;
    return DecodedPicture{opaque(std::move(*image)), info->size, false, 1};
  }
  qint64 cost = reader.decodeCost(info->size);
  if (keyed) {
    // Keying writes a new 32-bit picture beside the reader's, and compares
    // 16-bit samples in a 64-bit copy.
    cost = pictureBytes(info->size, reader->imageFormat()) + pictureBytes(info->size, QImage::Format_ARGB32) +
           (info->bitDepth == 16 ? pictureBytes(info->size, QImage::Format_RGBX64) : 0);
  }
  if (!withinByteBudget(cost, describe("a PNG", info->size), budget, reason)) return std::nullopt;
  auto image = reader.read(budget);
  if (!image || image->size() != info->size) return std::nullopt;
  if (keyed) {
    QImage picture = keyTransparentColor(*image, *info);
    if (picture.isNull()) return std::nullopt;
    return DecodedPicture{std::move(picture), info->size, true, 1};
  }
  if (!info->hasAlpha()) return DecodedPicture{opaque(std::move(*image)), info->size, false, 1};
  return DecodedPicture{std::move(*image).convertToFormat(QImage::Format_ARGB32), info->size, true, 1};
}

// The bytes of showing a GIF's first frame as a still picture: the reader's
// canvas and the 32-bit frame made from it.
qint64 stillGifBytes(QSize canvas) { return 2 * pictureBytes(canvas, QImage::Format_ARGB32); }

// What Qt's WebP reader holds beyond a GIF reader: each frame decoded beside
// its canvas, and the file twice in every reader (the bytes it is given, with
// the canvas cleared, and its own copy); an animation has two readers, the
// player's and the worker's. Nothing for a GIF.
//
// What libavif holds beyond a GIF reader, in each reader: the frame's planes
// three times (the one handed over, the reference the next is predicted
// from, the one being decoded). The file is not copied.
qint64 webpReaderBytes(const QByteArray& bytes, QSize canvas, int frames) {
  if (bytes.startsWith("GIF")) return 0;
  if (!isAnimatedWebp(bytes)) {
    AvifSequence sequence;
    if (!sequence.open(bytes)) return 0;
    return (frames > 1 ? 2 : 1) * 3 * sequence.planeBytes();
  }
  return pictureBytes(canvas, QImage::Format_ARGB32) + (frames > 1 ? 4 : 2) * qint64(bytes.size());
}

// "a GIF of 320 x 200 with 12 frames", "a WebP of ...".
QString describeAnimation(const QByteArray& bytes, QSize canvas, int frames) {
  QString what = describe(bytes.startsWith("GIF") ? "a GIF" : isAnimatedWebp(bytes) ? "a WebP" : "an AVIF", canvas);
  if (frames > 1) what += QStringLiteral(" with %1 frames").arg(frames);
  return what;
}

// Some pixel is not fully opaque.
SAVERKIT_NO_COVERAGE bool anyTranslucent(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (line[x] < 0xFF000000u) return true;
    }
  }
  return false;
}

// The first frame of a GIF or an animated WebP (`format`), with the
// transparent pixels keyed out. An animation is held to what its playback
// takes, so that one that will not play is not shown either; one whose
// canvas is too large to animate is shown as a still picture when its first
// frame fits.
std::optional<DecodedPicture> decodeAnimationPicture(const QByteArray& bytes, const QByteArray& format, QRgb keyColor,
                                                     const PictureBudget& budget, QString* reason) {
  std::optional<QImage> image;
  int frames = 0;
  {
    MemoryImageReader reader(format == "webp" ? webpCanvasCleared(bytes) : bytes, format);
    if (!reader.size(budget)) return std::nullopt;
    frames = reader->imageCount();
    if (frames < 1) return std::nullopt;
    const QSize canvas = animationCanvas(bytes);
    if (!withinPictureBudget(canvas, budget)) return std::nullopt;
    if (frames > 1 && !gifAnimatable(canvas)) {
      if (!withinByteBudget(stillGifBytes(canvas) + webpReaderBytes(bytes, canvas, 1),
                            describeAnimation(bytes, canvas, frames), budget, reason))
        return std::nullopt;
      platform::DebugLog(QStringLiteral("Animation skipped: %1 has a canvas of more than %2 pixels; its first frame is "
                                        "shown as a still picture")
                             .arg(describeAnimation(bytes, canvas, frames))
                             .arg(kMaxAnimatedCanvasPixels));
      frames = 1;
    } else if (!gifWithinBudget(bytes, frames, budget, reason)) {
      return std::nullopt;
    }
    image = reader.read(budget);
  }
  // The reader is gone: the frame is the only owner of its pixels, and is
  // converted and keyed where it lies.
  if (!image) return std::nullopt;
  // A GIF without a transparent colour comes as RGB32: nothing to key.
  const bool mayBeTransparent = image->hasAlphaChannel();
  QImage frame = std::move(*image).convertToFormat(mayBeTransparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  bool keyed = mayBeTransparent && keyTransparentPixels(frame, keyColor);
  // A WebP's alpha also comes in between: such a frame keeps it.
  if (mayBeTransparent && !keyed && format == "webp") keyed = anyTranslucent(frame);
  if (!keyed) frame.reinterpretAsFormat(QImage::Format_RGB32);  // every alpha is 255 already
  const QSize size = frame.size();
  return DecodedPicture{std::move(frame), size, keyed, frames};
}

// The first frame of an AVIF sequence, held to what its playback takes like
// a GIF's; a canvas too large to animate shows its first frame still. The
// frame comes whole (never reduced) so that the animation's frames match it,
// its transparent pixels keyed like a GIF's.
std::optional<DecodedPicture> decodeAvifSequencePicture(const QByteArray& bytes, QSize coverSize, QRgb keyColor,
                                                        const PictureBudget& budget, QString* reason) {
  int frames = 0;
  QSize canvas;
  {
    AvifSequence sequence;
    if (!sequence.open(bytes)) return std::nullopt;
    frames = sequence.frameCount();
    canvas = sequence.canvas();
  }
  if (!withinPictureBudget(canvas, budget)) return std::nullopt;
  if (!gifAnimatable(canvas)) {
    platform::DebugLog(QStringLiteral("Animation skipped: %1 has a canvas of more than %2 pixels; its first frame is "
                                      "shown as a still picture")
                           .arg(describeAnimation(bytes, canvas, frames))
                           .arg(kMaxAnimatedCanvasPixels));
    return AvifDecoder::decode(bytes, coverSize, budget, reason);
  }
  if (!gifWithinBudget(bytes, frames, budget, reason)) return std::nullopt;
  auto decoded = AvifDecoder::decode(bytes, {}, budget, reason);
  if (!decoded) return std::nullopt;
  if (decoded->hasAlpha) {
    decoded->hasAlpha = keyTransparentPixels(decoded->image, keyColor) || anyTranslucent(decoded->image);
  }
  if (!decoded->hasAlpha) decoded->image.reinterpretAsFormat(QImage::Format_RGB32);
  decoded->frameCount = frames;
  return decoded;
}

std::optional<DecodedPicture> decodeBmpPicture(const QByteArray& bytes, const PictureBudget& budget,
                                               QString* reason) {
  const auto size = checkedBmpSize(bytes);
  if (!size || !withinPictureBudget(*size, budget)) return std::nullopt;
  MemoryImageReader reader(bytes, "bmp");
  if (reader.size(budget) != size) return std::nullopt;
  if (!withinByteBudget(reader.decodeCost(*size), describe("a BMP", *size), budget, reason)) return std::nullopt;
  auto image = reader.read(budget);
  if (!image) return std::nullopt;
  return DecodedPicture{opaque(std::move(*image)), *size, false, 1};
}

// Whatever Qt's readers know, the format guessed from the extension, then
// from the content. A reader that cannot tell the size beforehand is still
// held to the budget by the allocation limit.
std::optional<DecodedPicture> decodeOtherPicture(const QByteArray& bytes, const QByteArray& ext,
                                                 const PictureBudget& budget, QString* reason) {
  MemoryImageReader reader(bytes, otherFormat(bytes, ext));
  const QSize header = reader->size();
  if (header.isValid()) {
    if (!reader.size(budget)) return std::nullopt;
    const QByteArray format = reader->format().toUpper();
    if (!withinByteBudget(reader.decodeCost(header), describe(format.isEmpty() ? "a picture" : format.constData(), header),
                          budget, reason)) {
      return std::nullopt;
    }
  }
  auto image = reader.read(budget);
  if (!image) return std::nullopt;
  const QSize size = image->size();
  return DecodedPicture{opaque(std::move(*image)), size, false, 1};
}

// The kind an ISO media file's brands name: AVIF where "avif" or "avis" is
// among them, else HEIF where a HEIF brand is; nullopt for other files (MP4).
std::optional<PictureKind> isoMediaKind(const QByteArray& bytes) {
  if (bytes.size() < 16 || bytes.mid(4, 4) != "ftyp") return std::nullopt;
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
  const qsizetype boxSize = qsizetype(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  const qsizetype end = qMin(bytes.size(), qBound(qsizetype(16), boxSize, qsizetype(4096)));
  bool heif = false;
  for (qsizetype at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {  // the major brand, then the compatible ones
    const QByteArray brand = bytes.mid(at, 4);
    if (brand == "avif" || brand == "avis") return PictureKind::Avif;
    heif = heif || brand == "heic" || brand == "heix" || brand == "hevc" || brand == "hevx" || brand == "heim" ||
           brand == "heis" || brand == "hevm" || brand == "hevs" || brand == "mif1" || brand == "msf1";
  }
  if (heif) return PictureKind::Heif;
  return std::nullopt;
}

}  // namespace

std::optional<PictureKind> pictureKindForBytes(const QByteArray& bytes) {
  if (bytes.startsWith(QByteArrayView("\xFF\xD8\xFF", 3))) return PictureKind::Jpeg;
  if (bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1A\n", 8))) return PictureKind::Png;
  if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) return PictureKind::Gif;
  if (bytes.startsWith("BM")) return PictureKind::Bmp;
  if (bytes.startsWith("\xFF\x0A") || bytes.startsWith(QByteArrayView("\0\0\0\x0CJXL \r\n\x87\n", 12)))
    return PictureKind::JpegXl;
  if (const auto kind = isoMediaKind(bytes)) return kind;
  // TIFF, WebP and the rest go to Qt's readers, which are told the format.
  if (bytes.startsWith(QByteArrayView("II*\0", 4)) || bytes.startsWith(QByteArrayView("MM\0*", 4)) ||
      (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")) {
    return PictureKind::Other;
  }
  return std::nullopt;
}

PictureKind pictureKindOf(const QByteArray& bytes, const QByteArray& ext) {
  return pictureKindForBytes(bytes).value_or(pictureKindForExtension(ext));
}

PictureKind pictureKindForExtension(const QByteArray& ext) {
  const QByteArray upper = ext.toUpper();
  if (upper == ".GIF") return PictureKind::Gif;
  if (upper == ".PNG") return PictureKind::Png;
  if (upper == ".JPG" || upper == ".JPEG") return PictureKind::Jpeg;
  if (upper == ".BMP") return PictureKind::Bmp;
  return PictureKind::Other;
}

bool gifAnimatable(QSize canvas) { return qint64(canvas.width()) * canvas.height() <= kMaxAnimatedCanvasPixels; }

bool gifWithinBudget(const QByteArray& gif, int frames, const PictureBudget& budget, QString* reason) {
  const QSize canvas = animationCanvas(gif);
  if (!withinPictureBudget(canvas, budget)) return false;
  const qint64 bytes = (frames > 1 ? animationBytes(canvas) : stillGifBytes(canvas)) + webpReaderBytes(gif, canvas, frames);
  return withinByteBudget(bytes, describeAnimation(gif, canvas, frames), budget, reason);
}

QSize gifCanvasSize(const QByteArray& gif) { return animationCanvas(gif); }

QByteArray animationFormat(const QByteArray& bytes) {
  if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) return "gif";
  if (isAnimatedWebp(bytes)) return "webp";
  if (AvifSequence::isSequence(bytes)) return "avif";
  return {};
}

std::optional<QSize> peekPictureSize(const QByteArray& bytes, const QByteArray& ext, const PictureBudget& budget) {
  const platform::StderrCapture libraryNoise;
  std::optional<QSize> size;
  switch (pictureKindOf(bytes, ext)) {
    case PictureKind::Jpeg:
      if (const auto header = readJpegHeader(bytes); header && withinPictureBudget(header->stored, budget))
        size = header->upright();
      break;
    case PictureKind::Png:
      if (const auto info = readPngInfo(bytes)) size = info->size;
      break;
    case PictureKind::Bmp:
      size = checkedBmpSize(bytes);
      break;
    case PictureKind::Gif:
      size = MemoryImageReader(bytes, "gif").size(budget);
      break;
    case PictureKind::Heif: size = HeifDecoder::peekSize(bytes); break;
    case PictureKind::Avif: size = AvifDecoder::peekSize(bytes); break;
    case PictureKind::JpegXl: size = JpegXlDecoder::peekSize(bytes); break;
    case PictureKind::Other:
      size = MemoryImageReader(bytes, otherFormat(bytes, ext)).size(budget);
      break;
  }
  if (!size || !withinPictureBudget(*size, budget)) return std::nullopt;
  return size;
}

std::optional<DecodedPicture> decodePicture(const QByteArray& bytes, const QByteArray& ext, QSize coverSize,
                                            QRgb keyColor, const PictureBudget& budget, QString* reason) {
  const platform::StderrCapture libraryNoise;
  switch (pictureKindOf(bytes, ext)) {
    case PictureKind::Jpeg: return decodeJpegPicture(bytes, coverSize, budget, reason);
    case PictureKind::Png: return decodePngPicture(bytes, coverSize, budget, reason);
    case PictureKind::Gif: return decodeAnimationPicture(bytes, "gif", keyColor, budget, reason);
    case PictureKind::Bmp: return decodeBmpPicture(bytes, budget, reason);
    case PictureKind::Heif: return HeifDecoder::decode(bytes, coverSize, budget, reason);
    case PictureKind::Avif:
      if (AvifSequence::isSequence(bytes)) {
        return decodeAvifSequencePicture(bytes, coverSize, keyColor, budget, reason);
      }
      return AvifDecoder::decode(bytes, coverSize, budget, reason);
    case PictureKind::JpegXl: return JpegXlDecoder::decode(bytes, coverSize, budget, reason);
    case PictureKind::Other:
      if (isAnimatedWebp(bytes)) return decodeAnimationPicture(bytes, "webp", keyColor, budget, reason);
      return decodeOtherPicture(bytes, ext, budget, reason);
  }
  return std::nullopt;
}

std::optional<DecodedPicture> decodePictureReduced(const QByteArray& bytes, QSize target,
                                                   const PictureBudget& budget, QImage into) {
  if (pictureKindForBytes(bytes) != PictureKind::Jpeg || target.isEmpty()) return std::nullopt;
  const platform::StderrCapture libraryNoise;
  const auto header = readJpegHeader(bytes);
  if (!header || !withinPictureBudget(header->stored, budget)) return std::nullopt;
  if (!withinByteBudget(pictureBytes(target, QImage::Format_RGB32), describe("a JPEG", header->upright()), budget))
    return std::nullopt;
  auto image = decodeJpegReduced(bytes, *header, target, std::move(into));
  if (!image) return std::nullopt;
  return DecodedPicture{std::move(*image), header->upright(), false, 1};
}

}  // namespace slideshow
