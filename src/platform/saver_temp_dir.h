#pragma once

#include <QString>

namespace platform {

// The folder of all temporary files of the runtime, ending with a path
// separator. The files in it have fixed names ("SSIMG.BMP", "SSSND.MP3", ...),
// so on a shared system the folder must be the user's own: on Linux it is
// $XDG_RUNTIME_DIR/saverkit/ or else <temp>/saverkit-<uid>/, made with rights
// for the owner only and checked without following links. When that check
// fails (someone planted a link or a file of their own there), a fresh folder
// with a random name is made instead. Empty only when no private folder can be
// made at all. The result is remembered and checked again on every call.
QString GetSaverTempDir();

// Removes, with everything in them, the folders with a random name that this
// run had to make because the usual one was not private; the usual folder
// stays. Runs by itself when the process exits normally, so that no run
// leaves such a folder behind.
void removeOwnSaverTempDirs();

// The private folder `name` inside `parentDir`: created if missing, used when
// it is a real directory (not a link) owned by this user with no rights for
// group or others; otherwise a new folder `name`-XXXXXX made by mkdtemp.
// Returns the path with a trailing separator, or empty when both fail.
QString privateTempDir(const QString& parentDir, const QString& name);

// Whether `path` itself (a link is not followed) is a directory owned by this
// user that nobody else may read, write or enter.
bool isPrivateDirectory(const QString& path);

}  // namespace platform
