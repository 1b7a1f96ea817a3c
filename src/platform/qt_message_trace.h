#pragma once

namespace platform {

// Qt's own warnings ("QStandardPaths: XDG_RUNTIME_DIR not set", font and
// plug-in notes) go to the trace instead of standard error, which belongs to
// the program's one-line messages. A fatal message still reaches standard
// error before the program ends. Called first thing in main, before the
// application object exists.
void sendQtMessagesToTrace();

}  // namespace platform
