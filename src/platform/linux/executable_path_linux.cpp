/*
 * Finds the running program's path by reading the /proc/self/exe link.
 */
#include "executable_path.h"

#include <QByteArray>
#include <QFile>

#include <unistd.h>

namespace platform {

QString ownExecutablePath() {
  QByteArray buffer(4096, '\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), static_cast<size_t>(buffer.size()));
    if (length < 0) return {};
    // readlink cuts a long target without an error, so a completely full buffer counts as cut off.
    if (length < buffer.size()) return QFile::decodeName(buffer.left(length));
    buffer.resize(buffer.size() * 2);  // cut off: try again with more room
  }
  return {};
}

}  // namespace platform
