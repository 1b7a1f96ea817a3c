/*
 * Supplies fixed texts that need nothing from the package, so they are available even when it
 * cannot be read.
 */
#include "damaged_package.h"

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

}  // namespace shell
