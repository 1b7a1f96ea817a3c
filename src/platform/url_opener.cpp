#include "url_opener.h"

namespace platform {

std::optional<QUrl> acceptedUrlForOpening(const QString& address) {
  // Leading or trailing blanks are a typing matter; anything else that is not
  // printable makes the whole address suspect.
  const QString text = address.trimmed();
  if (text.isEmpty()) return std::nullopt;
  for (const QChar c : text) {
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) return std::nullopt;
  }
  // Tolerant: a blank or quote typed into an address is percent-encoded.
  const QUrl url(text, QUrl::TolerantMode);
  if (!url.isValid()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    if (url.host().isEmpty()) return std::nullopt;
  } else if (scheme == QLatin1String("mailto")) {
    if (url.path().isEmpty()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return url;
}

}  // namespace platform
