/*
 * Supplies the texts for a package that cannot be read, and prints the one-line form to standard
 * error.
 */
#include "damaged_package.h"

#include <cstdio>

namespace shell {

QString defaultApplicationTitle() {
  return QStringLiteral("Screen Saver");
}

QString damagedPackageMessage() {
  return QStringLiteral(
      "The screen saver can not run because of one of the following reasons:\r\n\r\n"
      "* The file is corrupted\r\n"
      "* Your computer is out of resources\r\n"
      "* Windows error");
}

QString damagedPackageLine(const QString& executablePath, const QString& failure) {
  QString line = QStringLiteral("saver: %1: the saver's package cannot be read").arg(executablePath);
  // Line breaks and runs of spaces become single spaces, keeping the reason on one line; a blank
  // reason adds no brackets.
  QString reason = failure.simplified();
  if (!reason.isEmpty()) line += QStringLiteral(" (") + reason + QLatin1Char(')');
  return line;
}

void reportDamagedPackageLine(const QString& executablePath, const QString& failure) {
  // The temporary byte array lives until fprintf returns, so its pointer stays valid.
  std::fprintf(stderr, "%s\n", damagedPackageLine(executablePath, failure).toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace shell
