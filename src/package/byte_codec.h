/*
 * Converts 16 and 32 bit integers to and from little-endian bytes, whatever the host's byte order.
 * An access that does not fit reads as 0 or writes nothing, so a caller cannot tell a missing
 * field from a stored zero.
 */
#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstring>

// Little-endian field access inside a fixed-size record. Callers pass offsets
// from the record tables; every access is checked against the record's size.
namespace package {

inline int32_t readInt32(const QByteArray& data, qsizetype offset) {
  if (offset < 0 || offset + 4 > data.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + offset);
  // The bytes are widened to unsigned before shifting, so the top one cannot shift into a sign
  // bit: FE FF FF FF gives 0xFFFFFFFE, which becomes −2.
  const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return static_cast<int32_t>(v);
}

inline uint16_t readUInt16(const QByteArray& data, qsizetype offset) {
  if (offset < 0 || offset + 2 > data.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + offset);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline void writeInt32(QByteArray& data, qsizetype offset, int32_t value) {
  if (offset < 0 || offset + 4 > data.size()) return;
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) data[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline QByteArray int32Bytes(int32_t value) {
  QByteArray bytes(4, '\0');
  writeInt32(bytes, 0, value);
  return bytes;
}

inline QByteArray uint16Bytes(uint16_t value) {
  QByteArray bytes(2, '\0');
  bytes[0] = static_cast<char>(value & 0xFF);
  bytes[1] = static_cast<char>(value >> 8);
  return bytes;
}

}  // namespace package
