#pragma once

namespace platform {

// The system's own screen-saver password check, asked before the full-screen
// saver ends. True: the show may end. Where the system keeps no screen-saver
// password (everywhere but Windows) the answer is always yes; a missing check
// library counts as yes too.
bool VerifyPassword();

}  // namespace platform
