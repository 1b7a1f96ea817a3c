#pragma once

#include <QString>

namespace platform {

// The program's trace point. Records nothing unless the environment variable
// SAVER_DEBUG_LOG names a file; then each call appends `line` and a line feed
// to that file (UTF-8). It never throws and never waits on a reader: a file
// that cannot be opened or written at once is skipped.
void DebugLog(const QString& line) noexcept;

inline constexpr char kDebugLogVariable[] = "SAVER_DEBUG_LOG";

}  // namespace platform
