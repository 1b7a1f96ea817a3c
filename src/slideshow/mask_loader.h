#pragma once

#include "saver_package.h"

#include <QImage>

namespace slideshow {

// Whether `maskIndex` names one of the package's masks; −1 and any value
// outside the list name none, and the item is shown without a mask.
bool maskExists(const package::SaverPackage& package, int maskIndex);

// The mask picture of `maskIndex` at its full size, opaque (its transparent
// parts read as black). The record's Format gives its type: 0 Windows
// bitmap, 1 PNG, anything else GIF. A null image when the mask does not
// exist or its bytes cannot be read or decoded; applied, a null mask acts
// as all black.
QImage LoadMask(const package::SaverPackage& package, int maskIndex);

// The extension a mask's Format decodes as.
QByteArray maskExtension(int format);

}  // namespace slideshow
