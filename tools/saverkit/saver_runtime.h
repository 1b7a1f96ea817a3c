#pragma once

#include <QString>

#include <optional>

// The runtime a saver is built on, as `pack` sees it: the program must be a
// saver runtime (it carries the runtime's damaged-package message), and a
// finished saver given in its place lends only its runtime part, without the
// package it already holds. An empty file stands for no runtime at all: the
// output is then the package alone.
class SaverRuntime {
 public:
  QString path;
  qint64 runtimeBytes = 0;   // the part to copy
  bool heldPackage = false;  // the file was a saver; its old package is left out

  static std::optional<SaverRuntime> inspect(const QString& path, QString* error);

  // The runtime installed beside this saverkit (or built beside it), or empty.
  static QString defaultPath();
};
