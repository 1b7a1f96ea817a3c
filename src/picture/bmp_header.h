#pragma once

#include <QByteArray>
#include <QSize>

#include <optional>

namespace slideshow {

// The size a Windows bitmap's header claims, provided the file holds all the
// pixel rows it promises (uncompressed and bit-field layouts; run-length data
// is bounded by its decoder). nullopt for a damaged or lying header: a reader
// would otherwise fill the missing rows with whatever memory held.
std::optional<QSize> checkedBmpSize(const QByteArray& bytes);

}  // namespace slideshow
