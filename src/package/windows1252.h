#pragma once

#include <QByteArray>
#include <QString>

// Texts inside a saver package are 8-bit Windows-1252. Undefined code points
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value, so
// decoding and encoding round-trip every byte.
namespace package {

QString fromWindows1252(const QByteArray& bytes);
// Characters Windows-1252 cannot hold become '?'.
QByteArray toWindows1252(const QString& text);

}  // namespace package
