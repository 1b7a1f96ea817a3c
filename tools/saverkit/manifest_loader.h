#pragma once

#include "package_builder.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// Turns a pack manifest (JSON whose keys are the header and record field
// names) into a PackageBuilder. Relative file paths count from `baseFolder`.
class ManifestLoader {
 public:
  static std::optional<package::PackageBuilder> load(const QString& manifestPath, QString* error);
  static std::optional<package::PackageBuilder> fromJson(const QJsonObject& manifest, const QString& baseFolder,
                                                         QString* error);
};
