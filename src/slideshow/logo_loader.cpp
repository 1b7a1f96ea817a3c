/*
 * Turns the package's logo block into a picture ready for blending; a missing, unreadable or
 * undecodable logo ends as a null image, not an error.
 */
#include "logo_loader.h"

#include "extraction.h"
#include "picture_decoder.h"

#include <new>

namespace slideshow {

QImage decodeLogo(const QByteArray& bytes, const QByteArray& ext) {
  // Key colour 0: the GIF's transparent pixels become transparent black.
  std::optional<DecodedPicture> decoded = decodePicture(bytes, ext, QSize(), 0x00000000u);
  if (!decoded || decoded->image.isNull()) return {};
  QImage& image = decoded->image;
  // Already opaque, so no conversion; the move hands over the decoded pixels without copying.
  if (image.format() == QImage::Format_RGB32) return std::move(image);
  return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage LoadLogo(const package::SaverPackage& package) {
  if (package.header.LogoPackedSize <= 0) return {};
  try {
    const auto bytes = package::readBlock(package, package.logoBlock());
    if (!bytes) return {};
    return decodeLogo(*bytes, package.header.LogoExt);
  } catch (const std::bad_alloc&) {
    // Too little memory also counts as having no logo.
    return {};
  }
}

}  // namespace slideshow
