#pragma once

#include <QString>

namespace platform {

// What the Windows version query reports.
struct WindowsVersion {
  enum Platform { Win9x, WinNT, Other };
  bool queried = false;  // false: the query failed
  Platform platform = Other;
  int major = 0;
  int minor = 0;
  QString servicePack;  // the service-pack text (" A " on the second edition of 4.10)
};

// The version code of a Windows version: -1 unknown or failed, 0..3 the 9x
// releases, 4 NT 4 and older, 5 NT 5.0, 6 NT 5.1, 7 NT 6 and later.
// Codes are compared as numbers (5 or higher means NT 5.0 and later).
int osVersionIdFor(const WindowsVersion& version);

// The version code of the running system. On systems other than Windows this
// is 7, the code of a current Windows: every rule keyed on the code then
// takes the path of a modern system.
int GetOSVersionId();

}  // namespace platform
