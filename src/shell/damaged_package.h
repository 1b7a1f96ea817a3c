#pragma once

#include <QString>

namespace shell {

// The application title until the package's texts give the saver's name.
QString defaultApplicationTitle();

// The one message the runtime shows: its package cannot be read.
QString damagedPackageMessage();

// What a show inside a screen-saver host's window says instead, on standard
// error: a dialog there would open outside the host's window and outlive it.
// `failure` is why the package could not be read.
QString damagedPackageLine(const QString& executablePath, const QString& failure);
// Writes that line to standard error.
void reportDamagedPackageLine(const QString& executablePath, const QString& failure);

}  // namespace shell
