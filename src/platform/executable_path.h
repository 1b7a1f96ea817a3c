#pragma once

#include <QString>

namespace platform {

// The full path of the running program's own file (links resolved), which
// holds the saver package. Empty when the system cannot tell.
QString ownExecutablePath();

}  // namespace platform
