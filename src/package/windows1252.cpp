/*
 * Converts between single-byte text and QString through one 32-entry table, which decoding indexes
 * by byte and encoding searches by code unit. All other byte values equal their code points.
 */
#include "windows1252.h"

#include <array>

namespace package {
namespace {

// Code points of the bytes 0x80..0x9F.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QString fromWindows1252(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    // Where char is signed, bytes from 0x80 up are negative, and the range test would miss them
    // without this cast.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 && b <= 0x9F) {
      text.append(QChar(kHighTable[b - 0x80]));
    } else {
      text.append(QChar(static_cast<char16_t>(b)));
    }
  }
  return text;
}

QByteArray toWindows1252(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (QChar ch : text) {
    const char16_t u = ch.unicode();
    // U+0080 to U+009F must go through the search: U+0081 is found at index 1 and gives 0x81,
    // while U+0080 is not in the table.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      bytes.append(static_cast<char>(u));
      continue;
    }
    char out = '?';
    for (size_t i = 0; i < kHighTable.size(); ++i) {
      if (kHighTable[i] == u) {
        out = static_cast<char>(0x80 + i);
        break;
      }
    }
    bytes.append(out);
  }
  return bytes;
}

}  // namespace package
