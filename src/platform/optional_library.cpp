#include "optional_library.h"

#include "debug_log.h"
#include "shared_library.h"

#include <utility>

namespace platform {

OptionalLibrary::OptionalLibrary(QStringList fileNames, std::vector<const char*> symbols)
    : fileNames_(std::move(fileNames)), symbols_(std::move(symbols)) {}

OptionalLibrary::~OptionalLibrary() = default;

bool OptionalLibrary::load() const {
  // The only writer, once; every caller sees its results after call_once.
  std::call_once(once_, [this] { const_cast<OptionalLibrary*>(this)->open(); });
  return available_;
}

void OptionalLibrary::open() {
  fileName_ = fileNames_.isEmpty() ? QString() : fileNames_.front();
  error_ = QStringLiteral("no file name to open");
  for (const QString& name : std::as_const(fileNames_)) {
    auto library = std::make_unique<SharedLibrary>(name);
    if (!library->isOpen()) {
      // The first name's failure says most: it is the one the system ships.
      if (name == fileNames_.front()) error_ = library->errorString();
      continue;
    }
    fileName_ = name;
    library_ = std::move(library);
    break;
  }
  if (library_ != nullptr) {
    std::vector<void*> found;
    found.reserve(symbols_.size());
    bool complete = true;
    for (const char* symbol : symbols_) {
      void* address = library_->resolve(symbol);
      if (address == nullptr) {
        complete = false;
        // A handle made by one version must not meet another's missing
        // function half-way through a show.
        error_ = library_->errorString();
        if (!error_.contains(QLatin1String(symbol)))
          error_ = QStringLiteral("%1 has no %2 (%3)").arg(fileName_, QLatin1String(symbol), error_);
        found.clear();
        break;
      }
      found.push_back(address);
    }
    if (complete) {
      addresses_ = std::move(found);
      available_ = true;
      error_.clear();
    }
  }
  if (!error_.isEmpty())
    DebugLog(QStringLiteral("Library %1 could not be loaded: %2").arg(fileName_, error_));
}

}  // namespace platform
