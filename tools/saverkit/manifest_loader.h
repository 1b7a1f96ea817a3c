#pragma once

#include "package_builder.h"

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <optional>

// Turns a pack manifest (JSON whose keys are the header and record field
// names) into a PackageBuilder. Relative file paths count from `baseFolder`.
// "resources" is an object of names, or a list of entries with a "Name" when
// their order matters. "runtime" names the runtime to build on, unless the
// command line names one.
struct ManifestExtras {
  QString runtime;            // absolute; empty when the manifest names none
  QSet<QString> givenFields;  // "header.DefaultSeconds", "texts.17", "items[2].SizeMode", ...
};

class ManifestLoader {
 public:
  static std::optional<package::PackageBuilder> load(const QString& manifestPath, QString* error,
                                                     ManifestExtras* extras = nullptr);
  static std::optional<package::PackageBuilder> fromJson(const QJsonObject& manifest, const QString& baseFolder,
                                                         QString* error, ManifestExtras* extras = nullptr);
};
