/*
 * Finds the full path of the running program by retrying with a larger buffer until the path fits,
 * and gives an empty string on failure.
 */
#include "executable_path.h"

#include <windows.h>

#include <vector>

namespace platform {

QString ownExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (int attempt = 0; attempt < 6; ++attempt) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A truncated path returns the full buffer size, so only a smaller length is complete. The six
    // attempts go from 260 to 8320 characters.
    if (length < buffer.size()) return QString::fromWCharArray(buffer.data(), static_cast<int>(length));
    buffer.resize(buffer.size() * 2);
  }
  return {};
}

}  // namespace platform
