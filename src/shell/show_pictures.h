#pragma once

#include "saver_package.h"

#include <QImage>
#include <QString>

namespace shell {

// The package's preview picture (a BMP stored as is), read with nothing but
// the trailer. Null without a valid trailer, without a preview picture or
// when the picture does not decode: the preview then stays black.
QImage loadPreviewPicture(const QString& saverPath);

}  // namespace shell
