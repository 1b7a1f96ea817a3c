#pragma once

#include <QString>
#include <QTemporaryDir>

namespace support {

// Gives a test process user folders of its own: HOME and every XDG base
// folder (config, data, cache, state, runtime) point into a temporary folder
// that goes when this does, whatever the caller had set. The desktop and its
// session bus are hidden too, so no test can tell the caller's desktop to
// change its wallpaper. Made first thing in main(), before any Qt object.
class PrivateUserFolders {
 public:
  PrivateUserFolders();
  PrivateUserFolders(const PrivateUserFolders&) = delete;
  PrivateUserFolders& operator=(const PrivateUserFolders&) = delete;

  // The folder that holds them all; empty when it could not be made.
  QString root() const { return root_.isValid() ? root_.path() : QString(); }

 private:
  QTemporaryDir root_;
};

}  // namespace support
