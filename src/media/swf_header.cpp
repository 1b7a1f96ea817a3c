#include "swf_header.h"

#include "placement.h"

#include <zlib.h>

#include <cstdint>

namespace media {

namespace {

constexpr int kRectOffset = 8;
constexpr int kTwipsPerPixel = 20;

// Bits `first` … `first + count − 1` of `bytes`, most significant bit first.
uint32_t readBits(const QByteArray& bytes, int first, int count) {
  uint32_t value = 0;
  for (int bit = first; bit < first + count; ++bit) {
    const auto byte = static_cast<uint8_t>(bytes[bit / 8]);
    value = (value << 1) | ((byte >> (7 - bit % 8)) & 1u);
  }
  return value;
}

// Only the RECT is wanted: inflating stops after kRectBytes bytes, however
// large the movie is.
QByteArray inflateRect(const QByteArray& movie) {
  QByteArray out(SwfHeader::kRectBytes, '\0');
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return {};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(movie.constData() + kRectOffset));
  stream.avail_in = static_cast<uInt>(movie.size() - kRectOffset);
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int status = Z_OK;
  while (stream.avail_out > 0 && status == Z_OK) status = inflate(&stream, Z_NO_FLUSH);
  const int produced = out.size() - static_cast<int>(stream.avail_out);
  inflateEnd(&stream);
  // A body that ends early is all right while its bytes hold the RECT; the
  // caller checks that. A corrupt one is not.
  if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return {};
  out.truncate(produced);
  return out;
}

}  // namespace

QByteArray SwfHeader::rectBytes(const QByteArray& movie) {
  if (movie.size() <= kRectOffset) return {};
  if (movie.startsWith("CWS")) return inflateRect(movie);
  return movie.mid(kRectOffset, kRectBytes);
}

QSize SwfHeader::naturalSize(const QByteArray& movie) {
  const QByteArray rect = rectBytes(movie);
  if (rect.isEmpty()) return {0, 0};
  const int nbits = static_cast<uint8_t>(rect[0]) >> 3;
  // 31-bit values overflow the sizes they give; such a header is treated as damaged.
  if (nbits >= 31) return {0, 0};
  const int bitsNeeded = 5 + 4 * nbits;
  if (rect.size() * 8 < bitsNeeded) return {0, 0};
  const uint32_t xMax = readBits(rect, 5 + nbits, nbits);
  const uint32_t yMax = readBits(rect, 5 + 3 * nbits, nbits);
  return {static_cast<int>(xMax / kTwipsPerPixel), static_cast<int>(yMax / kTwipsPerPixel)};
}

QSize SwfHeader::clampedToScreen(QSize natural, QSize screen) {
  if (natural.width() <= screen.width() && natural.height() <= screen.height()) return natural;
  return slideshow::fitRect(screen.width(), screen.height(), natural.width(), natural.height()).size();
}

}  // namespace media
