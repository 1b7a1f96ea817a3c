#include "show_pictures.h"

#include "extraction.h"
#include "package_reader.h"

#include <QFile>

namespace shell {
namespace {

// Downloaded items come from outside the package; the size cap keeps a
// replaced or runaway file from taking the memory of the show.
constexpr qint64 kMaxExternalPictureBytes = 512ll * 1024 * 1024;

std::optional<QByteArray> itemBytes(const package::SaverPackage& package, int index) {
  const size_t i = static_cast<size_t>(index);
  if (i < package.extraItems.size() && !package.extraItems[i].ExternalFile.isEmpty()) {
    QFile file(package.extraItems[i].ExternalFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxExternalPictureBytes) return std::nullopt;
    return file.readAll();
  }
  return package::readBlock(package, package.itemBlock(index));
}

}  // namespace

QImage loadPreviewPicture(const QString& saverPath) {
  const std::optional<package::SaverPackage> package =
      package::PackageReader::read(saverPath, package::ReadScope::Trailer);
  if (!package || package->header.PreviewSize <= 0) return {};
  const std::optional<QByteArray> bytes = package::readBlock(*package, package->previewBlock());
  if (!bytes) return {};
  return QImage::fromData(*bytes, "BMP");
}

QImage firstPicture(const package::SaverPackage& package) {
  for (int i = 0; i < static_cast<int>(package.items.size()); ++i) {
    const std::optional<QByteArray> bytes = itemBytes(package, i);
    if (!bytes) continue;
    QImage picture = QImage::fromData(*bytes);
    if (!picture.isNull()) return picture;
  }
  return {};
}

}  // namespace shell
