#pragma once

#include "saver_package.h"

#include <QByteArray>
#include <QImage>

namespace slideshow {

// The logo picture decoded by its extension: a transparent GIF keeps its
// transparent pixels as transparent black (only pixels the GIF marks
// transparent, not opaque pixels that share the key colour), a PNG keeps its
// alpha, anything else is opaque. Premultiplied (Format_ARGB32_Premultiplied,
// or Format_RGB32 when opaque); null when it cannot be decoded.
QImage decodeLogo(const QByteArray& bytes, const QByteArray& ext);

// LoadLogo: the package's logo, read and inflated once; null when the
// package has none or it is damaged or undecodable (the show goes on without).
QImage LoadLogo(const package::SaverPackage& package);

}  // namespace slideshow
