#include "shared_library.h"

#include <QFile>

#include <dlfcn.h>

namespace platform {
namespace {

QString lastError() {
  const char* text = dlerror();
  return text != nullptr ? QString::fromLocal8Bit(text) : QString();
}

}  // namespace

SharedLibrary::SharedLibrary(const QString& fileName) : fileName_(fileName) {
  // Bound at once: a library whose own dependencies are missing fails here,
  // not in the middle of a call. Kept local so its symbols do not stand in
  // for anyone else's. Never unmapped: media libraries leave threads and
  // static state behind them that would point into freed code and data.
  handle_ = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle_ == nullptr) {
    error_ = lastError();
    if (error_.isEmpty()) error_ = QStringLiteral("%1: cannot be opened").arg(fileName);
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* SharedLibrary::resolve(const char* name) {
  if (handle_ == nullptr) return nullptr;
  dlerror();  // a null symbol is told from a missing one by dlerror() alone
  void* address = dlsym(handle_, name);
  const QString error = lastError();
  if (!error.isEmpty()) {
    error_ = error;
    return nullptr;
  }
  if (address == nullptr) error_ = QStringLiteral("%1: %2 is null").arg(fileName_, QLatin1String(name));
  return address;
}

}  // namespace platform
