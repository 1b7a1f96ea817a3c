#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

// The runtime installed beside this saverkit (PREFIX/lib/saverkit/saver), or
// empty when there is none.
inline QString installedRuntime() {
  if (!QCoreApplication::instance()) return {};
  const QFileInfo runtime(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/saverkit/saver"));
  return runtime.isExecutable() ? runtime.canonicalFilePath() : QString();
}

// pack's arguments with the installed runtime when none is named.
inline QStringList withInstalledRuntime(QStringList arguments) {
  const QString runtime = installedRuntime();
  if (!arguments.contains(QStringLiteral("--runtime")) && !runtime.isEmpty()) {
    arguments << QStringLiteral("--runtime") << runtime;
  }
  return arguments;
}
