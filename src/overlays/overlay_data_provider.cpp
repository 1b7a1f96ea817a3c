/*
 * Reads a shared value as a number, ignoring blanks around it.
 */
#include "overlay_data_provider.h"

namespace overlays {

int TOverlayDataProvider::intValue(const QString& name) const {
  bool ok = false;
  const int value = GetValue(name).trimmed().toInt(&ok);
  return ok ? value : -1;
}

}  // namespace overlays
