/*
 * Computes from the header fields how many bytes the pixel rows need and compares that with the
 * length of the data. Fields are assembled byte by byte as little-endian, so alignment and host
 * byte order do not matter. The early length checks keep the later field reads inside the data.
 */
#include "bmp_header.h"

#include <cstdint>
#include <cstdlib>

namespace slideshow {
namespace {

constexpr qint64 kFileHeader = 14;
constexpr uint32_t kCoreHeader = 12;  // the old OS/2 layout with 16-bit sizes
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kLargestHeader = 124;

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

uint16_t u16(const uchar* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const uchar* p) { return uint32_t(u16(p)) | uint32_t(u16(p + 2)) << 16; }

}  // namespace

std::optional<QSize> checkedBmpSize(const QByteArray& bytes) {
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  const qint64 size = bytes.size();
  // Eighteen bytes cover the file header and the header-size field at offset 14, so both reads
  // below stay in bounds.
  if (size < kFileHeader + 4 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  const qint64 pixelOffset = u32(data + 10);
  const uint32_t headerSize = u32(data + kFileHeader);
  if (headerSize < kCoreHeader || headerSize > kLargestHeader || kFileHeader + headerSize > size) return std::nullopt;

  const uchar* info = data + kFileHeader;
  qint64 width, height;
  int bitsPerPixel;
  uint32_t compression = kRgb;
  if (headerSize == kCoreHeader) {
    width = u16(info + 4);
    height = u16(info + 6);
    bitsPerPixel = u16(info + 10);
  } else if (headerSize >= kInfoHeader) {
    width = int32_t(u32(info + 4));
    // Widening before taking the absolute value turns INT32_MIN into 2147483648, which the range
    // check below then refuses.
    height = std::llabs(int32_t(u32(info + 8)));  // negative: rows stored top-down
    bitsPerPixel = u16(info + 14);
    compression = u32(info + 16);
  } else {
    // Sizes 13 to 39 match neither field layout.
    return std::nullopt;
  }
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;

  if (compression == kRgb || compression == kBitFields || compression == kAlphaBitFields) {
    if (bitsPerPixel <= 0 || bitsPerPixel > 32) return std::nullopt;
    // Rows are padded to four bytes; a writer may leave out the last row's padding.
    const qint64 rowBits = width * bitsPerPixel;
    // For example, 5 pixels at 24 bits are 120 bits: the stride is 16 bytes, the last row needs
    // only 15, and two rows at offset 54 need 85 bytes.
    const qint64 stride = (rowBits + 31) / 32 * 4;
    const qint64 needed = pixelOffset + stride * (height - 1) + (rowBits + 7) / 8;
    if (pixelOffset < kFileHeader + headerSize || needed > size) return std::nullopt;
  } else if (compression != kRle8 && compression != kRle4) {
    return std::nullopt;  // embedded JPEG or PNG: printer formats, not pictures on disk
  }
  return QSize(int(width), int(height));
}

}  // namespace slideshow
