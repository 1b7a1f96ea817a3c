#include "debug_log.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

void DebugLog(const QString& line) noexcept {
  try {
    const QByteArray path = qgetenv(kDebugLogVariable);
    if (path.isEmpty()) return;
    QByteArray bytes = traceLineText(line).toUtf8();
    bytes.append('\n');  // after the escaping: the one line end
    // O_NONBLOCK: a FIFO without a reader fails at once instead of hanging the show.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
      const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      data += written;
      left -= written;
    }
    ::close(fd);
  } catch (...) {
    // A trace line is never worth a failure of the show.
  }
}

}  // namespace platform
