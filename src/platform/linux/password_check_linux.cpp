#include "password_check.h"

namespace platform {

// The session's own screen locker guards the desktop here; the saver has no
// password of its own to ask.
bool VerifyPassword() { return true; }

}  // namespace platform
