#include "jpeg_decoder.h"

#include "exif_orientation.h"
#include "picture_budget.h"
#include "picture_buffer_pool.h"

#include <QBuffer>
#include <QImageReader>

#include <turbojpeg.h>

#include <memory>

namespace slideshow {
namespace {

struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Decompressor = std::unique_ptr<void, HandleCloser>;

const unsigned char* jpegData(const QByteArray& bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.constData());
}

// A stream that ends before its end-of-image marker was cut off. The marker
// cannot occur inside entropy-coded data (0xFF is stuffed there), so only an
// embedded thumbnail, which ends before the first scan, can fool this test.
bool hasEndOfImage(const QByteArray& bytes, qsizetype firstScan) {
  return bytes.lastIndexOf(QByteArrayView("\xFF\xD9", 2)) > firstScan;
}

// Where the first scan starts (its SOS marker), or -1.
qsizetype firstScanOffset(const QByteArray& bytes) {
  const auto* data = jpegData(bytes);
  const qsizetype size = bytes.size();
  qsizetype pos = 2;
  while (pos + 4 <= size && data[pos] == 0xFF) {
    const uchar marker = data[pos + 1];
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    if (marker == 0xDA) return pos;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    pos += 2 + (data[pos + 2] << 8 | data[pos + 3]);
  }
  return -1;
}

// CMYK photos (from print workflows) go through Qt's reader, which knows the
// inverted Adobe convention; its own DCT scaling keeps the memory low.
std::optional<QImage> decodeCmyk(const QByteArray& bytes, QSize scaled) {
  QByteArray copy = bytes;  // QBuffer wants a non-const array; this shares the data
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  reader.setAutoTransform(false);
  reader.setScaledSize(scaled);
  limitImageReaderAllocations();
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QSize JpegHeader::upright() const { return orientedSize(stored, orientation); }

std::optional<JpegHeader> readJpegHeader(const QByteArray& bytes) {
  Decompressor handle(tjInitDecompress());
  if (!handle || bytes.isEmpty()) return std::nullopt;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  // A warning (stray bytes between segments and the like) still gives the size.
  if (tjDecompressHeader3(handle.get(), jpegData(bytes), static_cast<unsigned long>(bytes.size()), &width, &height,
                          &subsampling, &colorspace) != 0 &&
      tjGetErrorCode(handle.get()) != TJERR_WARNING)
    return std::nullopt;
  if (width <= 0 || height <= 0) return std::nullopt;
  JpegHeader header;
  header.stored = QSize(width, height);
  header.orientation = jpegExifOrientation(bytes);
  header.cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  return header;
}

int jpegScaleEighths(QSize upright, QSize cover) {
  if (cover.isEmpty()) return 8;
  for (int eighths = 1; eighths < 8; ++eighths) {
    const QSize scaled = jpegScaledSize(upright, eighths);
    if (scaled.width() >= cover.width() && scaled.height() >= cover.height()) return eighths;
  }
  return 8;
}

QSize jpegScaledSize(QSize size, int eighths) {
  const tjscalingfactor factor{eighths, 8};
  return QSize(TJSCALED(size.width(), factor), TJSCALED(size.height(), factor));
}

std::optional<QImage> decodeJpeg(const QByteArray& bytes, const JpegHeader& header, QSize cover) {
  // The cover is given upright; the decoder scales the stored picture, whose
  // sides are swapped for a quarter turn, by the same factor either way.
  const QSize scaled = jpegScaledSize(header.stored, jpegScaleEighths(header.upright(), cover));
  if (scaled.isEmpty()) return std::nullopt;

  std::optional<QImage> stored;
  if (header.cmyk) {
    stored = decodeCmyk(bytes, scaled);
  } else {
    Decompressor handle(tjInitDecompress());
    if (!handle) return std::nullopt;
    // Straight into the image's memory: BGRX is Format_RGB32 byte for byte,
    // with the unused byte written as 0xFF.
    QImage image = pooledImage(scaled, QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    // LIMITSCANS refuses progressive streams with absurd scan counts, a
    // known way to make a small file take minutes.
    const int status = tjDecompress2(handle.get(), jpegData(bytes), static_cast<unsigned long>(bytes.size()),
                                     image.bits(), scaled.width(), static_cast<int>(image.bytesPerLine()),
                                     scaled.height(), TJPF_BGRX, TJFLAG_LIMITSCANS);
    if (status != 0) {
      // Warnings (stray bytes between markers and the like) still give a whole
      // picture; a fatal error or a stream cut short does not.
      if (tjGetErrorCode(handle.get()) != TJERR_WARNING) return std::nullopt;
      if (!hasEndOfImage(bytes, firstScanOffset(bytes))) return std::nullopt;
    }
    stored = std::move(image);
  }
  if (!stored) return std::nullopt;
  QImage upright = applyOrientation(*stored, header.orientation);
  if (upright.isNull()) return std::nullopt;
  return upright;
}

}  // namespace slideshow
