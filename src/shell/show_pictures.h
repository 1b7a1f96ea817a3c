#pragma once

#include "saver_package.h"

#include <QImage>
#include <QString>

namespace shell {

// The package's preview picture (a BMP stored as is), read with nothing but
// the trailer. Null without a valid trailer, without a preview picture or
// when the picture does not decode: the preview then stays black.
QImage loadPreviewPicture(const QString& saverPath);

// The first item that decodes as a picture: package items from their (maybe
// compressed) block, downloaded items from their own file. Null when none does.
QImage firstPicture(const package::SaverPackage& package);

}  // namespace shell
