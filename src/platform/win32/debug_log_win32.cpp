/*
 * Appends each line to the file named by an environment variable, opened and closed per call; a
 * failure silently drops the line.
 */
#include "debug_log.h"

#include <QByteArray>

#include <windows.h>

namespace platform {

void DebugLog(const QString& line) noexcept {
  try {
    const QString path = qEnvironmentVariable(kDebugLogVariable);
    if (path.isEmpty()) return;
    QByteArray bytes = traceLineText(line).toUtf8();
    bytes.append("\r\n");
    // With append access alone, each write lands at the current end, so processes sharing the file
    // don't overwrite one another.
    HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  } catch (...) {
  }
}

}  // namespace platform
