/*
 * Checks whether a file can be the base of a packed saver and works out how many of its leading
 * bytes are the runtime. inspect looks at the end of the file first, takes off a package it finds
 * there, and only then searches what is left for the marker text. In that order, text inside an
 * appended package cannot make a file pass. defaultPath is separate: it only finds a candidate
 * path.
 */
#include "saver_runtime.h"

#include "package_header.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace package;

namespace {

// The first line of the message every saver runtime shows for a damaged
// package, as the runtime stores its text (UTF-16, little-endian).
QByteArray runtimeMarker() {
  // Built once, low byte first: 'T' (U+0054) becomes the bytes 54 00.
  static const QByteArray marker = [] {
    const QString line = QStringLiteral("The screen saver can not run because of one of the following reasons:");
    QByteArray bytes;
    for (QChar c : line) {
      bytes.append(static_cast<char>(c.unicode() & 0xFF));
      bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
  }();
  return marker;
}

// Counts a match only when it lies wholly within the first `limit` bytes.
bool holdsMarker(QFile& file, qint64 limit) {
  const QByteArray marker = runtimeMarker();
  constexpr qint64 kPiece = 4 * 1024 * 1024;
  QByteArray carry;
  file.seek(0);
  for (qint64 done = 0; done < limit;) {
    const QByteArray piece = file.read(std::min(kPiece, limit - done));
    // A read that gives nothing before `limit` (an error, or a file that has shrunk) counts as no
    // marker.
    if (piece.isEmpty()) return false;
    done += piece.size();
    const QByteArray window = carry + piece;
    if (window.contains(marker)) return true;
    // One byte less than the marker is carried over, so a marker split between two pieces is still
    // found in the next window.
    carry = window.right(marker.size() - 1);
  }
  return false;
}

}  // namespace

std::optional<SaverRuntime> SaverRuntime::inspect(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read the runtime %1: %2").arg(path, file.errorString());
    return std::nullopt;
  }
  SaverRuntime runtime;
  runtime.path = path;
  runtime.runtimeBytes = file.size();
  // Has to come before the marker search, which would turn down a file without bytes.
  if (runtime.runtimeBytes == 0) return runtime;
  if (runtime.runtimeBytes >= kTrailerSize) {
    file.seek(runtime.runtimeBytes - kTrailerSize);
    const QByteArray trailer = file.read(kTrailerSize);
    if (trailer.size() == kTrailerSize && trailer.endsWith(QByteArray(kSignature, kSignatureSize))) {
      const PackageHeader header = decodeHeader(trailer.left(kHeaderSize));
      // These bounds keep the subtraction below from going negative: a file of 1,000,000 bytes
      // with a package of 300,000 leaves 700,000.
      if (header.PackageSize < kTrailerSize || header.PackageSize > runtime.runtimeBytes) {
        *error = QStringLiteral("%1 holds a damaged saver package; give the runtime alone").arg(path);
        return std::nullopt;
      }
      runtime.runtimeBytes -= header.PackageSize;
      runtime.heldPackage = true;
    }
  }
  if (!holdsMarker(file, runtime.runtimeBytes)) {
    *error = QStringLiteral("%1 is not a saver runtime").arg(path);
    return std::nullopt;
  }
  return runtime;
}

QString SaverRuntime::defaultPath() {
  // A path from the environment is returned as given; only the two candidates below are tested for
  // being a file.
  const QString fromEnvironment = qEnvironmentVariable("SAVERKIT_RUNTIME");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  const QDir here(QCoreApplication::applicationDirPath());
  // Installed: bin/saverkit and lib/saverkit/saver; built: tools/saverkit and src/shell.
  for (const QString& candidate : {QStringLiteral("../lib/saverkit/saver"), QStringLiteral("../../src/shell/saver")}) {
    const QString full = here.absoluteFilePath(candidate);
    if (QFileInfo(full).isFile()) return QDir::cleanPath(full);
  }
  return {};
}
