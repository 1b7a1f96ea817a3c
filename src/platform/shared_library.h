#pragma once

#include <QString>

namespace platform {

// A shared library opened by its file name (a soname such as "libz.so.1", or
// a DLL's name) through the system's own search, and the addresses of its
// functions. The library is closed when the object goes; keep the object for
// as long as any resolved function may run. (On Linux a library once opened
// stays mapped until the process ends, whatever the object does.)
class SharedLibrary {
 public:
  explicit SharedLibrary(const QString& fileName);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool isOpen() const { return handle_ != nullptr; }
  const QString& fileName() const { return fileName_; }

  // The address of the exported symbol `name`; null when the library is not
  // open or has no such symbol (errorString() then says so).
  void* resolve(const char* name);

  // Why the library did not open, or why the last resolve() failed; empty
  // when nothing failed.
  const QString& errorString() const { return error_; }

 private:
  QString fileName_;
  void* handle_ = nullptr;
  QString error_;
};

}  // namespace platform
