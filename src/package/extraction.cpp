#include "extraction.h"

#include <QFile>

#include <zlib.h>

#include <functional>
#include <limits>
#include <vector>

namespace package {
namespace {

// Receives the block's bytes piece by piece; false stops the copy.
using Sink = std::function<bool(const char* data, qint64 length)>;

// Deflate cannot expand data by more than about 1032:1, so a declared size
// beyond that is a lie and is refused before anything is allocated.
bool plausibleInflatedSize(qint64 size, qint64 packedSize) { return size <= packedSize * 1032 + 1024; }

bool copyStored(QFile& source, qint64 position, qint64 size, const Sink& sink) {
  // The size is compared with what remains after `position` instead of adding the two, because a
  // huge position plus size could overflow. A size of 0 passes, never calls the sink and succeeds.
  if (position < 0 || size < 0 || position > source.size() || size > source.size() - position) return false;
  if (!source.seek(position)) return false;
  std::vector<char> buffer(static_cast<size_t>(std::min(size, kCopyBlockSize)));
  qint64 left = size;
  while (left > 0) {
    const qint64 piece = std::min(left, kCopyBlockSize);
    // The range was checked against the file size, so a short read means a read error or a file
    // that shrank, and the copy fails.
    if (source.read(buffer.data(), piece) != piece) return false;
    if (!sink(buffer.data(), piece)) return false;
    left -= piece;
  }
  return true;
}

// Inflates one zlib stream read from the file into exactly `size` bytes. A
// stream that ends early, is corrupt or runs out of input is an error; bytes
// beyond `size` are never produced. With a `destination` of `size` bytes the
// stream inflates straight into it; without one, through a 512 KiB piece
// handed to `sink`.
bool inflateFromFile(QFile& source, qint64 position, qint64 size, qint64 packedSize, char* destination,
                     const Sink& sink) {
  if (position < 0 || size < 0 || position > source.size() || packedSize > source.size() - position) return false;
  if (!plausibleInflatedSize(size, packedSize) || !source.seek(position)) return false;

  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  std::vector<unsigned char> in(static_cast<size_t>(std::min(packedSize, kCopyBlockSize)));
  std::vector<unsigned char> piece;
  if (destination == nullptr) piece.resize(static_cast<size_t>(std::max<qint64>(1, std::min(size, kCopyBlockSize))));
  // zlib counts in 32 bits: a larger destination is filled in steps.
  constexpr qint64 kLargestStep = qint64(1) << 30;
  qint64 inputLeft = packedSize;
  qint64 outputLeft = size;
  bool ok = true;
  bool ended = false;
  while (ok && outputLeft > 0 && !ended) {
    if (stream.avail_in == 0) {
      if (inputLeft == 0) {
        ok = false;  // the stream ran out of input before producing `size` bytes
        break;
      }
      const qint64 read = std::min<qint64>(inputLeft, static_cast<qint64>(in.size()));
      if (source.read(reinterpret_cast<char*>(in.data()), read) != read) {
        ok = false;
        break;
      }
      inputLeft -= read;
      stream.next_in = in.data();
      stream.avail_in = static_cast<uInt>(read);
    }
    unsigned char* out = destination != nullptr ? reinterpret_cast<unsigned char*>(destination) + (size - outputLeft)
                                                : piece.data();
    const qint64 room = std::min<qint64>(outputLeft, destination != nullptr ? kLargestStep : qint64(piece.size()));
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(room);
    const int result = inflate(&stream, Z_NO_FLUSH);
    const qint64 produced = room - stream.avail_out;
    if (result == Z_STREAM_END) {
      ended = true;
    } else if (result != Z_OK && !(result == Z_BUF_ERROR && produced > 0)) {
      ok = false;
      break;
    }
    if (produced > 0) {
      if (destination == nullptr) ok = sink(reinterpret_cast<const char*>(out), produced);
      outputLeft -= produced;
    }
  }
  inflateEnd(&stream);
  return ok && outputLeft == 0;
}

bool copyInflated(QFile& source, qint64 position, qint64 size, qint64 packedSize, const Sink& sink) {
  return inflateFromFile(source, position, size, packedSize, nullptr, sink);
}

// Fills `destination` (room for exactly `size` bytes) with the block: a
// stored one read straight in, a compressed one inflated straight in.
bool readBlockInto(const QString& sourcePath, bool compressed, qint64 size, qint64 packedSize, qint64 position,
                   char* destination) {
  QFile source(sourcePath);
  if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
  if (compressed) return inflateFromFile(source, position, size, packedSize, destination, {});
  if (position < 0 || size < 0 || position > source.size() || size > source.size() - position) return false;
  if (!source.seek(position)) return false;
  qint64 done = 0;
  while (done < size) {
    const qint64 got = source.read(destination + done, size - done);
    if (got <= 0) return false;
    done += got;
  }
  return true;
}

bool copyBlock(const QString& sourcePath, bool compressed, qint64 size, qint64 packedSize, qint64 position,
               const Sink& sink) {
  QFile source(sourcePath);
  if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
  return compressed ? copyInflated(source, position, size, packedSize, sink)
                    : copyStored(source, position, size, sink);
}

// Opening truncates the target before `produce` touches the source, so the earlier content of an
// existing target is gone even when the source turns out to be unreadable.
bool writeToFile(const QString& target, const std::function<bool(const Sink&)>& produce) {
  QFile out(target);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return false;
  const bool ok = produce([&out](const char* data, qint64 length) { return out.write(data, length) == length; });
  // Closed before the error check, so that an error raised by closing counts too, and before the
  // removal, since Windows may refuse to delete an open file.
  out.close();
  if (!ok || out.error() != QFileDevice::NoError) {
    QFile::remove(target);
    return false;
  }
  return true;
}

// The stream's buffer grows by the block's size once and the block is read
// into that tail: no second copy of it. On error the buffer is cut back to
// what it held (and its room given up).
bool appendToStream(QBuffer& stream, const QString& source, bool compressed, qint64 size, qint64 packedSize,
                    qint64 position) {
  if (size < 0) return false;
  if (compressed && !plausibleInflatedSize(size, packedSize)) return false;
  if (!compressed) {
    // A stored block is checked against the file before the room is made.
    const qint64 fileSize = QFile(source).size();
    if (position < 0 || position > fileSize || size > fileSize - position) return false;
  }
  QByteArray& target = stream.buffer();
  const qint64 first = target.size();
  if (size > std::numeric_limits<qsizetype>::max() - first) return false;
  target.reserve(first + size);  // exactly this much: a plain resize would round the room up to a power of two
  target.resize(first + size);
  if (!readBlockInto(source, compressed, size, packedSize, position, target.data() + first)) {
    target.resize(first);
    target.squeeze();
    return false;
  }
  if (!stream.isOpen()) stream.open(QIODevice::ReadWrite);
  stream.seek(first);
  return true;
}

}  // namespace

bool ExtractToFile(const QString& source, const QString& target, bool compressed, qint64 size, qint64 packedSize,
                   qint64 position) {
  return writeToFile(target, [&](const Sink& sink) {
    return copyBlock(source, compressed, size, packedSize, position, sink);
  });
}

bool ExtractToStream(QBuffer& stream, const QString& source, bool compressed, qint64 size, qint64 packedSize,
                     qint64 position) {
  return appendToStream(stream, source, compressed, size, packedSize, position);
}

bool CopyWholeFile(const QString& source, const QString& target) {
  // A missing file reports size 0 here; the failure then comes from copyBlock, which cannot open
  // it.
  const qint64 size = QFile(source).size();
  return ExtractToFile(source, target, false, size, 0, 0);
}

bool AppendWholeFile(QBuffer& stream, const QString& source) {
  const qint64 size = QFile(source).size();
  return ExtractToStream(stream, source, false, size, 0, 0);
}

std::optional<QByteArray> readBlock(const SaverPackage& package, const DataBlock& block) {
  if (!package.blockInsidePackage(block)) return std::nullopt;
  if (block.compressed() && !plausibleInflatedSize(block.size, block.packedSize)) return std::nullopt;
  // The declared size has been checked against the file and the deflate
  // ratio: one buffer of that size, filled in place, never grown.
  QByteArray bytes(block.size, Qt::Uninitialized);
  if (!readBlockInto(package.filePath, block.compressed(), block.size, block.packedSize, block.position,
                     bytes.data())) {
    return std::nullopt;
  }
  return bytes;
}

std::optional<QByteArray> inflateExactly(const QByteArray& packed, qint64 size) {
  // Checked before the output is allocated: 10 packed bytes allow at most 10 * 1032 + 1024 = 11344
  // bytes.
  if (size < 0 || !plausibleInflatedSize(size, packed.size())) return std::nullopt;
  QByteArray out(size, Qt::Uninitialized);
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(size);
  // For size 0 inflate is not called, so the packed bytes are not examined and an empty array is
  // returned. Otherwise the whole input and output are present, so one Z_FINISH call does the
  // work.
  const int result = size == 0 ? Z_STREAM_END : inflate(&stream, Z_FINISH);
  const qint64 produced = size - stream.avail_out;
  inflateEnd(&stream);
  const bool full = produced == size && (result == Z_STREAM_END || result == Z_OK || result == Z_BUF_ERROR);
  if (!full) return std::nullopt;
  return out;
}

}  // namespace package
