#include "exif_orientation.h"

#include "picture_buffer_pool.h"

#include <algorithm>
#include <cstdint>

namespace slideshow {
namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;

// Bounds-checked reads of the TIFF structure inside the Exif segment.
class TiffReader {
 public:
  TiffReader(const uchar* data, qsizetype size, bool bigEndian) : data_(data), size_(size), big_(bigEndian) {}

  bool has(qint64 offset, qint64 bytes) const { return offset >= 0 && bytes >= 0 && offset + bytes <= size_; }
  uint16_t u16(qint64 offset) const {
    const uchar* p = data_ + offset;
    return big_ ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
  }
  uint32_t u32(qint64 offset) const {
    return big_ ? uint32_t(u16(offset)) << 16 | u16(offset + 2) : uint32_t(u16(offset + 2)) << 16 | u16(offset);
  }

 private:
  const uchar* data_;
  qsizetype size_;
  bool big_;
};

// The orientation in a TIFF block ("II*\0" or "MM\0*", then IFD0), or 0.
int tiffOrientation(const uchar* tiff, qsizetype size) {
  if (size < 8) return 0;
  bool big;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    big = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    big = true;
  } else {
    return 0;
  }
  const TiffReader reader(tiff, size, big);
  if (reader.u16(2) != 42) return 0;
  const qint64 ifd = reader.u32(4);
  if (!reader.has(ifd, 2)) return 0;
  const int entries = reader.u16(ifd);
  for (int i = 0; i < entries; ++i) {
    const qint64 entry = ifd + 2 + qint64(i) * 12;
    if (!reader.has(entry, 12)) return 0;
    if (reader.u16(entry) != kOrientationTag) continue;
    if (reader.u16(entry + 2) != kTypeShort || reader.u32(entry + 4) < 1) return 0;
    return reader.u16(entry + 8);  // a single SHORT sits at the start of the value field
  }
  return 0;
}

}  // namespace

int jpegExifOrientation(const QByteArray& jpeg) {
  const auto* data = reinterpret_cast<const uchar*>(jpeg.constData());
  const qsizetype size = jpeg.size();
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return kOrientationUpright;
  qsizetype pos = 2;
  // The header segments before the first scan; Exif must be among them.
  while (pos + 4 <= size) {
    if (data[pos] != 0xFF) return kOrientationUpright;
    const uchar marker = data[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) break;  // start of scan, end of image
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      pos += 2;
      continue;
    }
    const qsizetype length = data[pos + 2] << 8 | data[pos + 3];
    if (length < 2 || pos + 2 + length > size) break;
    const uchar* body = data + pos + 4;
    const qsizetype bodySize = length - 2;
    static constexpr char kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    if (marker == 0xE1 && bodySize >= 6 && std::equal(kExif, kExif + 6, body)) {
      const int orientation = tiffOrientation(body + 6, bodySize - 6);
      return orientation >= 1 && orientation <= 8 ? orientation : kOrientationUpright;
    }
    pos += 2 + length;
  }
  return kOrientationUpright;
}

QSize orientedSize(QSize stored, int orientation) {
  return orientation >= 5 && orientation <= 8 ? stored.transposed() : stored;
}

QImage applyOrientation(const QImage& stored, int orientation) {
  if (orientation < 2 || orientation > 8 || stored.isNull()) return stored;
  const QImage source = stored.depth() == 32 ? stored : stored.convertToFormat(QImage::Format_ARGB32);
  const qint64 w = source.width();
  const qint64 h = source.height();
  QImage upright = pooledImage(orientedSize(source.size(), orientation), source.format());
  if (upright.isNull()) return {};

  // Every orientation reads the source along straight lines: the upright pixel
  // (x, y) is source[origin + x * dx + y * dy], counted in pixels.
  const qint64 stride = source.bytesPerLine() / 4;
  qint64 origin = 0, dx = 1, dy = stride;
  switch (orientation) {
    case 2: origin = w - 1; dx = -1; dy = stride; break;
    case 3: origin = (h - 1) * stride + w - 1; dx = -1; dy = -stride; break;
    case 4: origin = (h - 1) * stride; dx = 1; dy = -stride; break;
    case 5: origin = 0; dx = stride; dy = 1; break;
    case 6: origin = (h - 1) * stride; dx = -stride; dy = 1; break;
    case 7: origin = (h - 1) * stride + w - 1; dx = -stride; dy = -1; break;
    case 8: origin = w - 1; dx = stride; dy = -1; break;
  }
  const auto* from = reinterpret_cast<const uint32_t*>(source.constBits());
  auto* to = reinterpret_cast<uint32_t*>(upright.bits());
  const qint64 toStride = upright.bytesPerLine() / 4;
  const int width = upright.width();
  const int height = upright.height();
  // Tiles keep the column-wise reads of a quarter turn inside the cache.
  constexpr int kTile = 64;
  for (int ty = 0; ty < height; ty += kTile) {
    for (int tx = 0; tx < width; tx += kTile) {
      const int yEnd = std::min(height, ty + kTile);
      const int xEnd = std::min(width, tx + kTile);
      for (int y = ty; y < yEnd; ++y) {
        uint32_t* line = to + y * toStride;
        const qint64 start = origin + y * dy;
        for (int x = tx; x < xEnd; ++x) line[x] = from[start + x * dx];
      }
    }
  }
  return upright;
}

}  // namespace slideshow
