#pragma once

#include <QString>

namespace shell {

// The application title until the package's texts give the saver's name.
QString defaultApplicationTitle();

// The one message the runtime shows: its package cannot be read.
QString damagedPackageMessage();

}  // namespace shell
