/*
 * Builds the key path of a saver from its name and splits such paths into segments; saverKeyPath
 * depends on safeKeySegment to keep the name a single segment.
 */
#include "settings_store.h"

namespace package {

namespace {
constexpr qsizetype kMaxKeySegment = 255;
}

QString safeKeySegment(const QString& name) {
  // Cutting comes first, so the dot test sees only what is kept: 255 dots and a letter become 255
  // underscores.
  QString segment = name.left(kMaxKeySegment);
  bool onlyDots = true;
  for (QChar& ch : segment) {
    if (ch == QLatin1Char('\\') || ch == QLatin1Char('/') || ch.unicode() < 0x20 || ch.unicode() == 0x7F) {
      ch = QLatin1Char('_');
    }
    if (ch != QLatin1Char('.')) onlyDots = false;
  }
  if (segment.isEmpty()) return QStringLiteral("_");
  if (onlyDots) segment.fill(QLatin1Char('_'));
  return segment;
}

QString saverKeyPath(const QString& saverName) {
  return QStringLiteral("Software\\Vantorix\\") + safeKeySegment(saverName);
}

QStringList splitKeyPath(const QString& key) {
  return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

}  // namespace package
