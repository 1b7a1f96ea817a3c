#include "shared_library.h"

#include <windows.h>

namespace platform {
namespace {

QString lastError(const QString& fileName, const char* what) {
  return QStringLiteral("%1: %2 (error %3)").arg(fileName, QLatin1String(what)).arg(GetLastError());
}

}  // namespace

SharedLibrary::SharedLibrary(const QString& fileName) : fileName_(fileName) {
  // No message box of the system's when the DLL or one it needs is missing.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  handle_ = LoadLibraryW(reinterpret_cast<LPCWSTR>(fileName.utf16()));
  SetErrorMode(previous);
  if (handle_ == nullptr) error_ = lastError(fileName, "cannot be loaded");
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::resolve(const char* name) {
  if (handle_ == nullptr) return nullptr;
  void* address = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
  if (address == nullptr) error_ = lastError(fileName_, name);
  return address;
}

}  // namespace platform
