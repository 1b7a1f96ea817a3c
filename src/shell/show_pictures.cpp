/*
 * Reads the package's trailer, then its preview block, and decodes that as BMP; a failure at one
 * of these stages gives a null image.
 */
#include "show_pictures.h"

#include "extraction.h"
#include "package_reader.h"


namespace shell {
QImage loadPreviewPicture(const QString& saverPath) {
  const std::optional<package::SaverPackage> package =
      package::PackageReader::read(saverPath, package::ReadScope::Trailer);
  if (!package || package->header.PreviewSize <= 0) return {};
  const std::optional<QByteArray> bytes = package::readBlock(*package, package->previewBlock());
  if (!bytes) return {};
  return QImage::fromData(*bytes, "BMP");
}

}  // namespace shell
