/*
 * Escapes control characters so that a traced text stays on one line; text without any is returned
 * before a new string is built.
 */
#include "debug_log.h"

#include <algorithm>

namespace platform {

QString traceLineText(const QString& line) {
  const auto isControl = [](char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); };
  if (std::none_of(line.cbegin(), line.cend(), [&](QChar c) { return isControl(c.unicode()); })) return line;
  static constexpr char kHex[] = "0123456789ABCDEF";
  QString out;
  out.reserve(line.size() + 16);
  for (const QChar qc : line) {
    const char16_t c = qc.unicode();
    if (!isControl(c)) {
      out += qc;
    } else if (c == u'\n') {
      out += QLatin1String("\\n");
    } else if (c == u'\r') {
      out += QLatin1String("\\r");
    } else if (c == u'\t') {
      out += QLatin1String("\\t");
    } else {
      // c is at most 0x9F here, so two digits suffice: U+001B gives 1 and B. The array has no
      // terminator, hence the explicit length.
      const char escape[] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
      out += QLatin1String(escape, 4);
    }
  }
  return out;
}

}  // namespace platform
