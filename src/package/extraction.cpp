/*
 * Copies blocks of bytes out of a file, as stored or inflated by zlib, into a file, a buffer or a
 * byte array. The extracting functions wrap their destination in a Sink and hand it to copyBlock,
 * which opens the source and picks copyStored or copyInflated. Those two push pieces into the sink
 * until the block is complete or something fails, and know nothing of the destination. What
 * happens to partial output is therefore decided around them: writeToFile removes the file, while
 * appendToStream and readBlock drop their collected bytes. inflateExactly works on memory alone
 * and shares just the size check.
 */
#include "extraction.h"

#include <QFile>

#include <zlib.h>

#include <functional>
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
// beyond `size` are never produced.
bool copyInflated(QFile& source, qint64 position, qint64 size, qint64 packedSize, const Sink& sink) {
  if (position < 0 || size < 0 || position > source.size() || packedSize > source.size() - position) return false;
  // The plausibility check also turns down a negative packedSize: -1 would allow at most -1032 +
  // 1024 = -8 bytes, less than any valid size.
  if (!plausibleInflatedSize(size, packedSize) || !source.seek(position)) return false;

  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  std::vector<unsigned char> in(static_cast<size_t>(std::min(packedSize, kCopyBlockSize)));
  std::vector<unsigned char> out(static_cast<size_t>(std::max<qint64>(1, std::min(size, kCopyBlockSize))));
  qint64 inputLeft = packedSize;
  qint64 outputLeft = size;
  bool ok = true;
  bool ended = false;
  while (ok && outputLeft > 0 && !ended) {
    // New input is read only once zlib has used up the previous piece; until then next_in still
    // points at unread bytes in `in`, which a refill would overwrite.
    if (stream.avail_in == 0) {
      if (inputLeft == 0) {
        ok = false;  // the stream ran out of input before producing `size` bytes
        break;
      }
      const qint64 piece = std::min<qint64>(inputLeft, static_cast<qint64>(in.size()));
      if (source.read(reinterpret_cast<char*>(in.data()), piece) != piece) {
        ok = false;
        break;
      }
      inputLeft -= piece;
      stream.next_in = in.data();
      stream.avail_in = static_cast<uInt>(piece);
    }
    // Capping the room at outputLeft keeps inflate from passing `size`: for 700 KiB the first
    // round offers 512 KiB and, once that is filled, the next offers 188 KiB.
    const qint64 room = std::min<qint64>(outputLeft, static_cast<qint64>(out.size()));
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(room);
    const int result = inflate(&stream, Z_NO_FLUSH);
    const qint64 produced = room - stream.avail_out;
    // Z_OK may come without output when inflate has merely taken in input; the loop then goes
    // round again and refills if needed.
    if (result == Z_STREAM_END) {
      ended = true;
    } else if (result != Z_OK && !(result == Z_BUF_ERROR && produced > 0)) {
      ok = false;
      break;
    }
    if (produced > 0) {
      // A sink that returns false ends the loop through `ok`.
      ok = sink(reinterpret_cast<const char*>(out.data()), produced);
      outputLeft -= produced;
    }
  }
  // Failures after inflateInit leave the loop by `break`, not `return`, so that zlib's state is
  // released here.
  inflateEnd(&stream);
  return ok && outputLeft == 0;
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

// The bytes are collected apart and joined to the stream only after the whole block has arrived;
// this is what leaves the stream untouched on error.
bool appendToStream(QBuffer& stream, const std::function<bool(const Sink&)>& produce) {
  QByteArray bytes;
  const bool ok = produce([&bytes](const char* data, qint64 length) {
    bytes.append(data, length);
    return true;
  });
  if (!ok) return false;
  // Appending to the underlying array puts the bytes at the end wherever the stream's position is.
  // With 100 bytes present and 40 added, the position ends at 100 and the size at 140.
  QByteArray& target = stream.buffer();
  const qint64 first = target.size();
  target.append(bytes);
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
  return appendToStream(stream, [&](const Sink& sink) {
    return copyBlock(source, compressed, size, packedSize, position, sink);
  });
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
  // copyInflated makes the same test, but here it comes before memory is reserved and before the
  // file is opened.
  if (block.compressed() && !plausibleInflatedSize(block.size, block.packedSize)) return std::nullopt;
  QByteArray bytes;
  // The declared size is only a promise until the bytes arrive: reserve a
  // bounded amount and let a real block grow the buffer.
  bytes.reserve(std::min<qint64>(block.size, qint64(64) << 20));
  const bool ok = copyBlock(package.filePath, block.compressed(), block.size, block.packedSize, block.position,
                            [&bytes](const char* data, qint64 length) {
                              bytes.append(data, length);
                              return true;
                            });
  if (!ok) return std::nullopt;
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
