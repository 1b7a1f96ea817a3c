/*
 * Collects what Windows reports about its version into a WindowsVersion and lets osVersionIdFor()
 * turn that into the id. If the query fails, the remaining fields keep their defaults and queried
 * stays false.
 */
#include "os_version.h"

#include <windows.h>

namespace platform {

int GetOSVersionId() {
  OSVERSIONINFOW info{};
  // The call reads this size to tell which structure it was given, so it must be set first.
  info.dwOSVersionInfoSize = sizeof(info);
  WindowsVersion version;
#pragma warning(suppress : 4996)  // the deprecated query is the one that reports the 9x platforms
  version.queried = GetVersionExW(&info) != 0;
  if (version.queried) {
    version.platform = info.dwPlatformId == VER_PLATFORM_WIN32_NT        ? WindowsVersion::WinNT
                       : info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? WindowsVersion::Win9x
                                                                         : WindowsVersion::Other;
    version.major = static_cast<int>(info.dwMajorVersion);
    version.minor = static_cast<int>(info.dwMinorVersion);
    version.servicePack = QString::fromWCharArray(info.szCSDVersion);
  }
  return osVersionIdFor(version);
}

}  // namespace platform
