#include "os_version.h"

namespace platform {

int osVersionIdFor(const WindowsVersion& version) {
  if (!version.queried) return -1;
  switch (version.platform) {
    case WindowsVersion::Win9x:
      if (version.major != 4) return -1;
      if (version.minor == 0) return 0;
      if (version.minor == 10) return version.servicePack.size() >= 2 && version.servicePack[1] == QLatin1Char('A') ? 2 : 1;
      if (version.minor == 90) return 3;
      return -1;
    case WindowsVersion::WinNT:
      if (version.major <= 4) return 4;
      if (version.major == 5) {
        if (version.minor == 0) return 5;
        if (version.minor == 1) return 6;
        return -1;  // 5.2 (Server 2003, XP x64) has no code of its own
      }
      // NT 6.x, and every later major version: reporting "unknown" for a
      // newer Windows would send it down the paths of the oldest systems.
      return 7;
    case WindowsVersion::Other:
      break;
  }
  return -1;
}

}  // namespace platform
