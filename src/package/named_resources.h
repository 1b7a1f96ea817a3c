#pragma once

#include "saver_records.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace package {

// The directory of the package's named resources and the readers over it.
// Each read opens the package file anew.
class NamedResources {
 public:
  NamedResources() = default;
  NamedResources(QString filePath, std::vector<TNamedDataEntry> entries, qint64 firstBytePosition, qint64 dataEnd);

  const std::vector<TNamedDataEntry>& entries() const { return entries_; }
  qint64 firstBytePosition() const { return firstByte_; }

  // The entry whose stored name equals the name's 16-character key, first match.
  const TNamedDataEntry* find(const QByteArray& name) const;

  bool HasData(const QByteArray& name) const;
  // Found: `stream` holds exactly the resource's bytes. Not found, or the
  // bytes lie outside the package: false and `stream` unchanged.
  bool ReadStream(QByteArray& stream, const QByteArray& name) const;
  bool ReadString(QByteArray& text, const QByteArray& name) const;
  // A 4-byte resource as a little-endian int32. Found with another size:
  // `value` = 0, `log` gets "Corrupted data while reading " + name, false.
  bool ReadInteger(int32_t& value, const QByteArray& name,
                   const std::function<void(const QString&)>& log = {}) const;

 private:
  QString filePath_;
  std::vector<TNamedDataEntry> entries_;
  qint64 firstByte_ = 0;
  qint64 dataEnd_ = 0;  // the trailer's start: no resource byte lies at or after it
};

}  // namespace package
