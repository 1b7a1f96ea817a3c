#include "display_check.h"

namespace platform {

// A Windows session always has its desktop.
QString missingDisplayReason() { return {}; }

}  // namespace platform
