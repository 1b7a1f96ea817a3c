#pragma once

#include "package_builder.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Writes packages for the tests into a temporary folder, each behind a few
// bytes that stand in for the runtime executable.
class PackageFixture {
 public:
  PackageFixture() { dir_.setAutoRemove(true); }

  QString path(const QString& name) const { return dir_.filePath(name); }

  QString write(const QString& name, const QByteArray& packageBytes) const {
    const QString file = path(name);
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(QByteArray("RUNTIME-STAND-IN"));
    out.write(packageBytes);
    return file;
  }

  QString write(const QString& name, const package::PackageBuilder& builder) const {
    return write(name, builder.build());
  }

  QString writeFile(const QString& name, const QByteArray& bytes) const {
    const QString file = path(name);
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    return file;
  }

 private:
  QTemporaryDir dir_;
};
