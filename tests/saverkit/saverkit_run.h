#pragma once

#include "saverkit_commands.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// Runs one saverkit command in-process and keeps what it printed.
struct SaverkitResult {
  int status;
  QString out;
  QString err;
};

inline SaverkitResult runCommand(const QStringList& arguments) {
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  const int status = runSaverkit(arguments, outStream, errStream);
  return {status, out, err};
}
