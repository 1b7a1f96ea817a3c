#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

#include <zlib.h>

namespace media::test {

// A SWF file start: signature, version, length, then the stage RECT with
// `nbits` bits per value and some bytes after it, as a movie has.
inline QByteArray swfMovie(const char* signature, int nbits, uint32_t xMax, uint32_t yMax) {
  std::vector<bool> bits;
  const auto put = [&bits](uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bits.push_back(((value >> i) & 1u) != 0);
  };
  put(uint32_t(nbits), 5);
  put(0, nbits);
  put(xMax, nbits);
  put(0, nbits);
  put(yMax, nbits);
  QByteArray body((int(bits.size()) + 7) / 8, '\0');
  for (size_t i = 0; i < bits.size(); ++i) {
    if (bits[i]) body[int(i / 8)] = char(uint8_t(body[int(i / 8)]) | (0x80u >> (i % 8)));
  }
  body.append(QByteArray("\x00\x18\x01\x00", 4));  // frame rate and count follow the RECT
  QByteArray movie(signature, 3);
  movie.append(char(10));
  const uint32_t length = uint32_t(8 + body.size());
  for (int i = 0; i < 4; ++i) movie.append(char((length >> (8 * i)) & 0xFF));
  return movie + body;
}

// The same movie with its body from byte 8 on as one zlib stream ("CWS").
inline QByteArray compressedSwf(const QByteArray& stored, const QByteArray& extraBody = {}) {
  const QByteArray body = stored.mid(8) + extraBody;
  uLongf size = compressBound(uLong(body.size()));
  QByteArray packed(int(size), '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.constData()),
            uLong(body.size()), 9);
  packed.truncate(int(size));
  return QByteArray("CWS") + stored.mid(3, 5) + packed;
}

}  // namespace media::test
