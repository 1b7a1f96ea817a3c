#pragma once

#include <QString>
#include <QStringList>

// Pulls "NAME VALUE" (any of `names`) out of the argument list; false when
// none of the names is followed by a value.
inline bool takeOption(QStringList& arguments, const QStringList& names, QString& value) {
  for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
    if (names.contains(arguments[i])) {
      value = arguments[i + 1];
      arguments.remove(i, 2);
      return true;
    }
  }
  return false;
}
