#include "url_opener.h"

#include <windows.h>

#include <shellapi.h>

namespace platform {

// The shell opens the address with the registered browser or mail program
// in a normally shown window.
bool OpenUrl(const QString& address) {
  const std::optional<QUrl> url = acceptedUrlForOpening(address);
  if (!url) return false;
  const std::wstring text = QString::fromLatin1(url->toEncoded()).toStdWString();
  const HINSTANCE result = ShellExecuteW(nullptr, L"open", text.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace platform
