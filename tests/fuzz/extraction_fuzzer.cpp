// Feeds hostile blocks to extraction: the first nine bytes are the block's
// stored size, packed size and whether it is compressed, as a package record
// would claim them; the rest is the package file, whose block starts at a
// position the tenth byte picks. Both ways out (to a file and to a stream)
// and the inflater alone must refuse what does not hold together.
#include "extraction.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace package;

namespace {

const QTemporaryDir& scratch() {
  static QTemporaryDir dir;
  return dir;
}

int32_t int32At(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  const qint64 blockSize = int32At(data);
  const qint64 packedSize = int32At(data + 4);
  const bool compressed = data[8] & 1;
  const QByteArray file(reinterpret_cast<const char*>(data + 10), static_cast<qsizetype>(size - 10));
  const qint64 position = file.isEmpty() ? 0 : data[9] % (file.size() + 1);

  const QString source = scratch().filePath(QStringLiteral("package.scr"));
  const QString target = scratch().filePath(QStringLiteral("SSIMG.BMP"));
  {
    QFile out(source);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    out.write(file);
  }
  const bool toFile = ExtractToFile(source, target, compressed, blockSize, packedSize, position);
  // What a refused extraction leaves behind is nothing; what it writes is the whole block.
  if (!toFile && QFile::exists(target)) __builtin_trap();
  if (toFile && blockSize > 0 && QFileInfo(target).size() != blockSize) __builtin_trap();
  QFile::remove(target);

  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  stream.write("kept", 4);
  const bool toStream = ExtractToStream(stream, source, compressed, blockSize, packedSize, position);
  if (!toStream && stream.size() != 4) __builtin_trap();
  if (toStream != toFile) __builtin_trap();

  if (compressed && blockSize >= 0) (void)inflateExactly(file.mid(position), blockSize);
  return 0;
}
