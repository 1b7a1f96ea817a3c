#include "website_address.h"

#include <QRegularExpression>

namespace configbox {

QString websiteAddressWithScheme(const QString& address) {
  // "name://" or "mailto:" count as a scheme; "example.com:8080/x" does not,
  // although it would parse as one.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
  if (scheme.match(address).hasMatch() || address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
    return address;
  }
  return QStringLiteral("http://") + address;
}

}  // namespace configbox
