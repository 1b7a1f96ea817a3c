/*
 * Makes one temporary root, creates a folder under it for each user-folder variable, and rewrites
 * the process environment, which later lookups and child processes then see.
 */
#include "private_user_folders.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace support {

PrivateUserFolders::PrivateUserFolders() : root_(QDir::tempPath() + QStringLiteral("/saverkit-test-home-XXXXXX")) {
  if (!root_.isValid()) {
    // Running on with the caller's folders is what this class prevents.
    std::fprintf(stderr, "no private user folders: %s\n", qPrintable(root_.errorString()));
    std::exit(1);
  }
  const QString home = root_.filePath(QStringLiteral("home"));
  const QString runtime = root_.filePath(QStringLiteral("run"));
  const std::pair<const char*, QString> folders[] = {
      {"HOME", home},
      {"XDG_CONFIG_HOME", home + QStringLiteral("/.config")},
      {"XDG_DATA_HOME", home + QStringLiteral("/.local/share")},
      {"XDG_CACHE_HOME", home + QStringLiteral("/.cache")},
      {"XDG_STATE_HOME", home + QStringLiteral("/.local/state")},
      {"XDG_RUNTIME_DIR", runtime},
  };
  for (const auto& [name, path] : folders) {
    // Each folder is made before its variable is set; mkpath creates missing parents too, as
    // .local for .local/share.
    QDir().mkpath(path);
    qputenv(name, QFile::encodeName(path));
  }
  // Qt refuses a runtime folder others may enter.
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qunsetenv("XDG_CURRENT_DESKTOP");
  qunsetenv("DESKTOP_SESSION");
  // Nothing here creates no-bus, so connecting to it fails; were the variable only unset, a D-Bus
  // client might find or launch a bus by itself.
  qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName(QStringLiteral("unix:path=") + runtime + "/no-bus"));
}

}  // namespace support
