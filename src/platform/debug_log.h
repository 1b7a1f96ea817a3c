#pragma once

#include <QString>

namespace platform {

// The program's trace point. Records nothing unless the environment variable
// SAVER_DEBUG_LOG names a file; then each call appends `line` and a line feed
// to that file (UTF-8). It never throws and never waits on a reader: a file
// that cannot be opened or written at once is skipped.
//
// A trace line often quotes outside text (feed addresses, file names), so it
// is written through traceLineText(): one call is always exactly one line.
void DebugLog(const QString& line) noexcept;

// `line` with every control character escaped C-style: line feed, carriage
// return and tab as \n, \r and \t; every other C0 control (U+0000-U+001F),
// DEL (U+007F) and every C1 control (U+0080-U+009F) as \xHH, two upper-case
// hex digits of the code point (so U+0085 is \x85). Everything else, the
// backslash included, is kept as it is.
QString traceLineText(const QString& line);

inline constexpr char kDebugLogVariable[] = "SAVER_DEBUG_LOG";

}  // namespace platform
