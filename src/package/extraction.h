#pragma once

#include "saver_package.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <optional>

namespace package {

inline constexpr qint64 kCopyBlockSize = 512 * 1024;

// Writes one data block of `source` to `target` (created or overwritten).
// Stored blocks are copied in 512 KiB pieces; a stored size of 0 copies the
// whole source file (used with position 0 for files from outside the
// package). Compressed blocks are one zlib stream of `packedSize` bytes that
// must inflate to exactly `size` bytes. On any error the target is removed
// and false is returned.
bool ExtractToFile(const QString& source, const QString& target, bool compressed, qint64 size, qint64 packedSize,
                   qint64 position);

// As ExtractToFile, but appends the bytes to `stream` and leaves the stream's
// position at the first appended byte. On error the stream is left as it was.
bool ExtractToStream(QBuffer& stream, const QString& source, bool compressed, qint64 size, qint64 packedSize,
                     qint64 position);

// The bytes of one block of the package file, inflated; nullopt when the block
// lies outside the package or does not inflate to its size.
std::optional<QByteArray> readBlock(const SaverPackage& package, const DataBlock& block);

// Inflates one zlib stream to exactly `size` bytes (never more); nullopt when
// the stream is corrupt, short or longer than `size`.
std::optional<QByteArray> inflateExactly(const QByteArray& packed, qint64 size);

}  // namespace package

namespace package {

// A file from outside the package (a downloaded item) is copied whole; this
// is kept apart from ExtractToFile so that a package block of size 0 stays empty.
bool CopyWholeFile(const QString& source, const QString& target);
bool AppendWholeFile(QBuffer& stream, const QString& source);

}  // namespace package
