#pragma once

#include "saver_package.h"

#include <QString>

#include <optional>

namespace package {

enum class ReadScope {
  Trailer,         // header and signature only (the preview)
  HeaderAndTexts,  // + named-resource directory, texts, caption table (the configuration box)
  Everything,      // + item, mask, enter-sound and music records (the running modes)
};

// Reads a saver package from the end of a file. Every offset and size taken
// from the file is checked against the file's size before it is used; a
// damaged package gives nullopt and a one-line reason in `error`.
class PackageReader {
 public:
  static std::optional<SaverPackage> read(const QString& path, ReadScope scope, QString* error = nullptr);
};

}  // namespace package
