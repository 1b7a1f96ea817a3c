#include "mask_loader.h"

#include "extraction.h"
#include "picture_decoder.h"

#include <QPainter>

namespace slideshow {

bool maskExists(const package::SaverPackage& package, int maskIndex) {
  return maskIndex >= 0 && maskIndex < int(package.masks.size());
}

QByteArray maskExtension(int format) {
  switch (format) {
    case 0:
      return QByteArrayLiteral(".BMP");
    case 1:
      return QByteArrayLiteral(".PNG");
    default:
      return QByteArrayLiteral(".GIF");
  }
}

QImage LoadMask(const package::SaverPackage& package, int maskIndex) {
  if (!maskExists(package, maskIndex)) return {};
  const auto bytes = package::readBlock(package, package.maskBlock(maskIndex));
  if (!bytes) return {};
  // Masks are decoded at full size; a transparent GIF colour keys to black.
  const auto decoded = decodePicture(*bytes, maskExtension(package.masks[maskIndex].Format), QSize(), qRgb(0, 0, 0));
  if (!decoded || decoded->image.isNull()) return {};
  if (!decoded->hasAlpha) return decoded->image.convertToFormat(QImage::Format_RGB32);
  // The mask is drawn on a black bitmap whose alpha is then reset: what was
  // transparent reads as black.
  QImage mask(decoded->image.size(), QImage::Format_RGB32);
  if (mask.isNull()) return {};
  mask.fill(Qt::black);
  QPainter painter(&mask);
  painter.drawImage(0, 0, decoded->image);
  return mask;
}

}  // namespace slideshow
