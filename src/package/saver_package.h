#pragma once

#include "caption_table.h"
#include "named_resources.h"
#include "package_header.h"
#include "saver_records.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

namespace package {

inline constexpr int kTextCount = 20;
// The twenty package texts by slot, as the 8-bit bytes stored in the package.
using TSCVarSizeInfo = std::array<QByteArray, kTextCount>;
// Slots in the order they are stored in the texts section.
inline constexpr std::array<int, kTextCount> kTextFileOrder = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                               10, 11, 12, 13, 14, 16, 17, 15, 18, 19};

enum TextSlot : int {
  kSaverNameText = 0,
  kAboutText = 1,
  kWebsiteText = 2,
  kF1LinkText = 10,
  kExitLinkText = 11,
  kBannerLinkText = 12,
  kExitBannerLinkText = 13,
  kCaptionTranslationText = 15,
  kEffectSetText = 17,
  kUpdateFeedText = 18,
  kNewsFeedsText = 19,
};

// Sections in file order; each starts where the previous one ends.
enum class Section : int {
  FlashModule,
  Preview,
  Banner,
  ExitBanner,
  Logo,
  Items,
  Masks,
  EnterSounds,
  BackImage,
  Music,
  Texts,
  NamedResources,
};
inline constexpr int kSectionCount = 12;

// One data block of a file: `size` bytes stored at `position`, or, when
// `packedSize` > 0, a zlib stream of `packedSize` bytes that inflates to `size`.
struct DataBlock {
  qint64 position = 0;
  qint64 size = 0;
  qint64 packedSize = 0;
  bool compressed() const { return packedSize > 0; }
  qint64 storedSize() const { return compressed() ? packedSize : size; }
};

// Everything read from a saver package. Positions are computed from the
// header's sizes; nothing is located by scanning.
class SaverPackage {
 public:
  QString filePath;
  PackageHeader header;  // FileSizeSlot holds the file's real size
  TSCVarSizeInfo texts;
  CaptionTable captions;
  NamedResources resources;
  std::vector<TSaverItem> items;
  std::vector<TExtraIMGData> extraItems;  // parallel to items
  std::vector<TMaskRecord> masks;
  std::vector<TEnterSoundRecord> enterSounds;
  std::vector<TSaverItem> music;

  qint64 fileSize() const { return header.FileSizeSlot; }
  qint64 packageStart() const { return qint64(header.FileSizeSlot) - header.PackageSize; }
  qint64 trailerStart() const { return qint64(header.FileSizeSlot) - kTrailerSize; }
  qint64 sectionStart(Section section) const;
  // The stored size of a section; for the named resources, the rest up to the trailer.
  qint64 sectionSize(Section section) const;

  QString text(int slot) const;  // decoded from Windows-1252

  DataBlock previewBlock() const;
  DataBlock bannerBlock() const;
  DataBlock exitBannerBlock() const;
  DataBlock logoBlock() const;
  DataBlock backImageBlock() const;
  DataBlock flashModuleBlock() const;
  DataBlock itemBlock(int index) const;  // package items only (ExternalFile empty)
  DataBlock maskBlock(int index) const;
  DataBlock enterSoundBlock(int index) const;
  DataBlock musicBlock(int index) const;

  // Whether the block's stored bytes lie inside the package, before the trailer.
  bool blockInsidePackage(const DataBlock& block) const;
};

}  // namespace package
