#pragma once

#include "saver_package.h"

#include <QByteArray>
#include <QString>

namespace sound {

// The temporary files of the sound players, in the private temporary folder.
class SoundFiles {
 public:
  // The built-in melody being played: "SSSND" + extension.
  static QString musicFile(const QString& dir, const QByteArray& ext);
  // An item's enter sound: "SSENTER" + extension. Not "SSSnd", which on a
  // file system that ignores case is the music's file.
  static QString enterSoundFile(const QString& dir, const QByteArray& ext);
  // The extension as a file name may carry it: the package gives up to five
  // characters, of which only letters, digits and the dot are kept, so a
  // package cannot name a file outside the folder.
  static QString safeExtension(const QByteArray& ext);

  // Writes `block` of the package to `target` (inflated when compressed),
  // overwriting it; false, with nothing left behind, when the block lies
  // outside the package or does not inflate.
  static bool extract(const package::SaverPackage& package, const package::DataBlock& block, const QString& target);
};

}  // namespace sound
