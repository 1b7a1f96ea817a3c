#include "sound_files.h"

#include "extraction.h"

#include <QFile>

namespace sound {

QString SoundFiles::safeExtension(const QByteArray& ext) {
  QString safe;
  for (char c : ext.left(5)) {
    const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (letterOrDigit || c == '.') safe.append(QLatin1Char(c));
  }
  return safe;
}

QString SoundFiles::musicFile(const QString& dir, const QByteArray& ext) {
  return dir + QStringLiteral("SSSND") + safeExtension(ext);
}

QString SoundFiles::enterSoundFile(const QString& dir, const QByteArray& ext) {
  return dir + QStringLiteral("SSENTER") + safeExtension(ext);
}

bool SoundFiles::extract(const package::SaverPackage& package, const package::DataBlock& block, const QString& target) {
  // A stored size of 0 would make the extraction copy the whole package
  // file: an empty entry has nothing to play.
  if (block.size <= 0 || !package.blockInsidePackage(block)) {
    QFile::remove(target);
    return false;
  }
  return package::ExtractToFile(package.filePath, target, block.compressed(), block.size, block.packedSize,
                                block.position);
}

}  // namespace sound
