#pragma once

#include "saver_package.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <vector>

namespace package {

// The bytes of one data block to pack: given in memory, or read from a file
// in 512 KiB pieces when `file` is set. Compressed blocks are one zlib stream.
struct BlockSource {
  QByteArray bytes;
  QString file;
  bool compress = false;
};

// Writes a saver package. Counts, section sizes, record data offsets, packed
// sizes and PackageSize are computed here from the content; every other header
// and record field is written as given.
class PackageBuilder {
 public:
  struct Item {
    TSaverItem record;  // Ext and the show fields as given; data fields computed
    BlockSource data;
  };
  struct Mask {
    TMaskRecord record;
    BlockSource data;
  };
  struct EnterSound {
    TEnterSoundRecord record;
    BlockSource data;
  };
  struct Resource {
    QByteArray name;  // padded or cut to 16 characters when written
    QByteArray bytes;
  };

  PackageHeader header;
  TSCVarSizeInfo texts;
  BlockSource flashModule;  // stored as is
  BlockSource preview;      // a BMP, stored as is
  BlockSource banner;       // a BMP, stored as is
  BlockSource exitBanner;   // always compressed; header.ExitBannerExt names its type
  BlockSource logo;         // always compressed; header.LogoExt
  BlockSource backImage;    // always compressed; header.BackImageExt
  std::vector<Item> items;
  std::vector<Mask> masks;
  std::vector<EnterSound> enterSounds;
  std::vector<Item> music;
  std::vector<Resource> resources;

  // Called after each item's data is written (items written, item count).
  std::function<void(size_t, size_t)> itemProgress;

  // Appends the package (trailer included) to `out`. False with `error` set
  // when a source file cannot be read or a size exceeds the format's limits.
  bool write(QIODevice& out, QString* error = nullptr) const;
  QByteArray build(QString* error = nullptr) const;  // the package alone, in memory

  // OUT = a copy of RUNTIME (its first `runtimeBytes`, or all of it when
  // negative) followed by the package, executable.
  bool writeSaver(const QString& runtimePath, const QString& outPath, QString* error = nullptr,
                  qint64 runtimeBytes = -1) const;
};

}  // namespace package
