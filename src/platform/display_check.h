#pragma once

#include <QString>

namespace platform {

// Why the window system cannot be reached, as one line for standard error
// ("there is no display: DISPLAY is not set"); empty when it can, or when Qt
// is to use a platform that needs none (offscreen, Wayland). Asked before the
// application object exists, which would otherwise end the program with an
// abort of its own.
QString missingDisplayReason();

}  // namespace platform
