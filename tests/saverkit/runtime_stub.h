#pragma once

#include <QByteArray>
#include <QString>

// A stand-in for the runtime program that `pack` accepts: it carries the
// runtime's damaged-package message as the runtime stores it (UTF-16).
inline QByteArray runtimeStub() {
  QByteArray bytes("RUNTIME");
  for (QChar c : QStringLiteral("The screen saver can not run because of one of the following reasons:")) {
    bytes.append(static_cast<char>(c.unicode()));
    bytes.append('\0');
  }
  return bytes;
}
