#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class SharedLibrary;

// A shared library the program can do without (a player, a synthesizer),
// opened when it is first needed rather than linked. It is given the file
// names to try, in order, and the table of functions to resolve; the first
// call of load(), from whichever thread, opens the first name that opens and
// resolves the whole table. All or nothing: when the file or any function is
// missing none is available, and one trace line says which:
// "Library NAME could not be loaded: WHY". Later calls give the first answer.
// Never closed: such libraries leave threads running until the process ends.
class OptionalLibrary {
 public:
  OptionalLibrary(QStringList fileNames, std::vector<const char*> symbols);
  ~OptionalLibrary();
  OptionalLibrary(const OptionalLibrary&) = delete;
  OptionalLibrary& operator=(const OptionalLibrary&) = delete;

  // Opens and resolves on the first call; whether every symbol was found.
  bool load() const;

  // After load(): the file that opened (or the first name when none did),
  // why it is not available (empty when it is), and the address of
  // symbols[index] (null unless available).
  const QString& fileName() const { return fileName_; }
  const QString& error() const { return error_; }
  void* address(size_t index) const { return index < addresses_.size() ? addresses_[index] : nullptr; }

 private:
  void open();

  QStringList fileNames_;
  std::vector<const char*> symbols_;
  mutable std::once_flag once_;
  // Written once under once_, read-only after.
  std::unique_ptr<SharedLibrary> library_;
  std::vector<void*> addresses_;
  bool available_ = false;
  QString fileName_;
  QString error_;
};

}  // namespace platform
