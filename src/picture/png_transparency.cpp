/*
 * Walks a PNG's chunks for its size, depth and transparency, and gives alpha 0 to one named colour
 * after decoding. readPngInfo comes first and its PngInfo steers the rest. When
 * hasTransparentColor holds, the caller decodes the bytes from withoutTransparencyChunk and passes
 * that picture to keyTransparentColor with the same PngInfo, whose trns still holds the colour cut
 * from the file. Nothing is kept between calls.
 */
#include "png_transparency.h"

#include <QRgba64>

#include <cstdint>
#include <cstring>

namespace slideshow {
namespace {

constexpr uchar kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr qint64 kIhdrLength = 13;
constexpr uint32_t kMaxPngNumber = 0x7FFFFFFF;  // sizes and lengths stay below 2^31

uint32_t bigEndian32(const uchar* p) {
  // Each byte is widened before its shift: as a promoted int, a first byte of 0x80 or more would
  // not fit after << 24.
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool validDepth(int colorType, int depth) {
  switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

}  // namespace

bool PngInfo::hasAlpha() const { return colorType == 4 || colorType == 6 || hasTransparency; }

std::optional<PngInfo> readPngInfo(const QByteArray& bytes) {
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  const qint64 size = bytes.size();
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return std::nullopt;

  PngInfo info;
  bool sawHeader = false;
  qint64 pos = 8;
  // Each chunk: length, type, data, CRC. IHDR comes first; tRNS, when there
  // is one, precedes the first IDAT.
  while (pos + 8 <= size) {
    const uint32_t length = bigEndian32(data + pos);
    const char* type = reinterpret_cast<const char*>(data + pos + 4);
    // A chunk takes 12 bytes beside its data, for length, type and CRC, so IHDR at 8 needs 8 + 12
    // + 13 = 33 bytes. The sum is 64-bit and cannot wrap.
    if (length > kMaxPngNumber || pos + 12 + qint64(length) > size) break;  // cut off: the decoder will tell
    const uchar* body = data + pos + 8;
    if (!sawHeader) {
      if (std::memcmp(type, "IHDR", 4) != 0 || length != kIhdrLength) return std::nullopt;
      const uint32_t width = bigEndian32(body);
      const uint32_t height = bigEndian32(body + 4);
      info.bitDepth = body[8];
      info.colorType = body[9];
      if (width > kMaxPngNumber || height > kMaxPngNumber || !validDepth(info.colorType, info.bitDepth))
        return std::nullopt;
      info.size = QSize(int(width), int(height));
      sawHeader = true;
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      // Types 4 and 6 have their own alpha channel, so a tRNS chunk does not set the flag for
      // them.
      info.hasTransparency = info.colorType == 0 || info.colorType == 2 || info.colorType == 3;
      info.trnsOffset = pos;
      info.trnsChunkSize = 12 + qsizetype(length);
      info.trns = QByteArray(reinterpret_cast<const char*>(body), qsizetype(length));
    } else if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    pos += 12 + qint64(length);
  }
  if (!sawHeader) return std::nullopt;
  return info;
}

bool hasTransparentColor(const PngInfo& info) {
  return info.hasTransparency && (info.colorType == 0 || info.colorType == 2);
}

QByteArray withoutTransparencyChunk(const QByteArray& bytes, const PngInfo& info) {
  if (info.trnsOffset < 0) return bytes;
  // For a grey PNG with the chunk right after IHDR, offset 33 and size 12 + 2 = 14, bytes 0 to 32
  // are joined to those from 47 on.
  return bytes.left(info.trnsOffset) + bytes.mid(info.trnsOffset + info.trnsChunkSize);
}

QImage keyTransparentColor(const QImage& decoded, const PngInfo& info) {
  // Samples are 16-bit big-endian values of which the low `bitDepth` bits count.
  const int samples = info.colorType == 2 ? 3 : 1;
  if (info.trns.size() < 2 * samples || decoded.isNull()) return {};
  const auto* data = reinterpret_cast<const uchar*>(info.trns.constData());
  const int maxValue = (1 << info.bitDepth) - 1;
  int key[3];
  for (int i = 0; i < 3; ++i) {
    const int at = samples == 3 ? i : 0;
    // At depth 4 maxValue is 15, so a stored 0x0013 counts as 3. Grey repeats its one sample, to
    // be compared with red, green and blue.
    key[i] = (data[2 * at] << 8 | data[2 * at + 1]) & maxValue;
  }

  QImage keyed = decoded.convertToFormat(QImage::Format_ARGB32);
  if (keyed.isNull()) return {};
  if (info.bitDepth == 16) {
    // Compared before the samples are narrowed to 8 bits: 0x1234 is not 0x1235.
    const QImage wide = decoded.convertToFormat(QImage::Format_RGBX64);
    if (wide.isNull()) return {};
    for (int y = 0; y < keyed.height(); ++y) {
      const auto* from = reinterpret_cast<const QRgba64*>(wide.constScanLine(y));
      auto* to = reinterpret_cast<QRgb*>(keyed.scanLine(y));
      for (int x = 0; x < keyed.width(); ++x) {
        if (from[x].red() == key[0] && from[x].green() == key[1] && from[x].blue() == key[2]) to[x] &= 0x00FFFFFFu;
      }
    }
    return keyed;
  }
  // Samples of fewer bits are widened to 8 by the reader: v × 255 / max.
  const QRgb match = qRgb(key[0] * 255 / maxValue, key[1] * 255 / maxValue, key[2] * 255 / maxValue);
  for (int y = 0; y < keyed.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x) {
      if (line[x] == match) line[x] &= 0x00FFFFFFu;
    }
  }
  return keyed;
}

}  // namespace slideshow
