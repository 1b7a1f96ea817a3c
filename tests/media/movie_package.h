#pragma once

#include "../package/package_fixture.h"
#include "package_reader.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace media::test {

// A package read back from a file, with the items given as extension and bytes.
inline std::optional<package::SaverPackage> moviePackage(
    const PackageFixture& fixture, const std::vector<std::pair<QByteArray, QByteArray>>& items, bool compress = false) {
  package::PackageBuilder builder;
  for (const auto& [ext, bytes] : items) {
    package::PackageBuilder::Item item;
    item.record.Ext = ext;
    item.data.bytes = bytes;
    item.data.compress = compress;
    builder.items.push_back(item);
  }
  QString error;
  return package::PackageReader::read(fixture.write(QStringLiteral("movies.scr"), builder),
                                      package::ReadScope::Everything, &error);
}

}  // namespace media::test
