/*
 * Finds named resources in a directory held in memory and reads their bytes from the package file.
 * The readers start with find, and the file access sits in ReadStream, on which ReadString and
 * ReadInteger rely for the range check and the complete read.
 */
#include "named_resources.h"

#include "byte_codec.h"

#include <QFile>

namespace package {

NamedResources::NamedResources(QString filePath, std::vector<TNamedDataEntry> entries, qint64 firstBytePosition,
                               qint64 dataEnd)
    : filePath_(std::move(filePath)), entries_(std::move(entries)), firstByte_(firstBytePosition), dataEnd_(dataEnd) {}

const TNamedDataEntry* NamedResources::find(const QByteArray& name) const {
  const QByteArray key = resourceKey(name);
  for (const TNamedDataEntry& entry : entries_) {
    // A stored length other than 16 never equals a 16-character key.
    if (entry.NameLength == kResourceNameLength && entry.Name == key) return &entry;
  }
  return nullptr;
}

bool NamedResources::HasData(const QByteArray& name) const { return find(name) != nullptr; }

bool NamedResources::ReadStream(QByteArray& stream, const QByteArray& name) const {
  const TNamedDataEntry* entry = find(name);
  if (!entry) return false;
  const qint64 position = firstByte_ + entry->Offset;
  // `position` is tested before the subtraction, so the space left is never negative. With
  // dataEnd_ 1000 and position 990, a size of 10 fits and 11 does not.
  if (entry->Offset < 0 || entry->Size < 0 || position > dataEnd_ || entry->Size > dataEnd_ - position) {
    return false;
  }
  QFile file(filePath_);
  if (!file.open(QIODevice::ReadOnly) || !file.seek(position)) return false;
  QByteArray bytes = file.read(entry->Size);
  if (bytes.size() != entry->Size) return false;
  // Assigned only after a complete read, so a failure leaves the caller's bytes alone.
  stream = std::move(bytes);
  return true;
}

bool NamedResources::ReadString(QByteArray& text, const QByteArray& name) const { return ReadStream(text, name); }

bool NamedResources::ReadInteger(int32_t& value, const QByteArray& name,
                                 const std::function<void(const QString&)>& log) const {
  const TNamedDataEntry* entry = find(name);
  if (!entry) return false;
  // Zeroed only once the name is found; for an absent name the caller's preset value survives.
  value = 0;
  QByteArray bytes;
  // Any ReadStream failure, such as a file that cannot be opened, is logged with the same text as
  // a wrong size.
  if (entry->Size != 4 || !ReadStream(bytes, name)) {
    if (log) log(QStringLiteral("Corrupted data while reading ") + QString::fromLatin1(name));
    return false;
  }
  value = readInt32(bytes, 0);
  return true;
}

}  // namespace package
