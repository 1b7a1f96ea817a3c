#include "url_opener.h"

#include <QProcess>
#include <QStringList>

namespace platform {

// xdg-open hands the address to the desktop's browser or mail program. It
// gets the address as its one argument; no shell reads it.
bool OpenUrl(const QString& address) {
  const std::optional<QUrl> url = acceptedUrlForOpening(address);
  if (!url) return false;
  return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromLatin1(url->toEncoded())});
}

}  // namespace platform
