#pragma once

#include "package_builder.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What `pack` refuses and what it only warns about before a package is
// written: values outside their meaning's range and a preview or banner that
// is not a bitmap are errors; an item whose data the runtime cannot show is a
// warning, since the show steps over it.
class PackageChecks {
 public:
  // The first value out of range, named by its field and the range it allows.
  // With `given`, only the fields it names ("header.DefaultSeconds",
  // "texts.17", "items[2].SizeMode") are judged: a field a manifest leaves out
  // keeps the builder's value, which the runtime reads as it always has.
  static std::optional<QString> rangeError(const package::PackageBuilder& builder,
                                           const QSet<QString>* given = nullptr);
  // A preview or banner that is not a readable BMP.
  static std::optional<QString> bitmapError(const package::PackageBuilder& builder);
  // One line per item the runtime cannot decode ("item 2 (b.jpg): ...").
  static QStringList undecodableItems(const package::PackageBuilder& builder);
  // Whether the runtime can show a picture of these bytes (the file's first
  // bytes are enough for every format but BMP, which needs all its rows).
  static bool isShowablePicture(const QByteArray& bytes, const QByteArray& ext);
};
