/*
 * Turns the sizes in the header into file positions, so that a block can be read without searching
 * for it. sectionStart adds up sectionSize over the earlier sections, and the block methods build
 * either on that sum or on the DataOffset of a record. Nothing is cached, so the header and the
 * record vectors must be filled before these methods are called. Building a block does not check
 * its range; blockInsidePackage is the separate test for that.
 */
#include "saver_package.h"

#include "windows1252.h"

namespace package {

qint64 SaverPackage::sectionSize(Section section) const {
  const PackageHeader& h = header;
  switch (section) {
    case Section::FlashModule: return h.FlashModuleSize;
    case Section::Preview: return h.PreviewSize;
    case Section::Banner: return h.BannerSize;
    case Section::ExitBanner: return h.ExitBannerPackedSize;
    case Section::Logo: return h.LogoPackedSize;
    case Section::Items: return h.ItemsSectionSize;
    case Section::Masks: return h.MasksSectionSize;
    case Section::EnterSounds: return h.EnterSoundsSectionSize;
    case Section::BackImage: return h.BackImagePackedSize;
    case Section::Music: return h.MusicSectionSize;
    case Section::Texts: return h.StringsSectionSize;
    // The rest between the end of the texts and the trailer. sectionStart asks only for the sizes
    // of earlier sections, so the two methods calling each other cannot loop. The result is
    // negative when the other sizes add up beyond the trailer.
    case Section::NamedResources: return trailerStart() - sectionStart(Section::NamedResources);
  }
  return 0;
}

// Banner has the value 2, so with a package start of 1000 and sizes of 300 and 50 before it, it
// starts at 1350.
qint64 SaverPackage::sectionStart(Section section) const {
  qint64 position = packageStart();
  for (int s = 0; s < static_cast<int>(section); ++s) position += sectionSize(static_cast<Section>(s));
  return position;
}

QString SaverPackage::text(int slot) const {
  if (slot < 0 || slot >= kTextCount) return {};
  return fromWindows1252(texts[static_cast<size_t>(slot)]);
}

DataBlock SaverPackage::previewBlock() const { return {sectionStart(Section::Preview), header.PreviewSize, 0}; }
DataBlock SaverPackage::bannerBlock() const { return {sectionStart(Section::Banner), header.BannerSize, 0}; }
DataBlock SaverPackage::flashModuleBlock() const {
  return {sectionStart(Section::FlashModule), header.FlashModuleSize, 0};
}
DataBlock SaverPackage::exitBannerBlock() const {
  return {sectionStart(Section::ExitBanner), header.ExitBannerSize, header.ExitBannerPackedSize};
}
DataBlock SaverPackage::logoBlock() const {
  return {sectionStart(Section::Logo), header.LogoSize, header.LogoPackedSize};
}
DataBlock SaverPackage::backImageBlock() const {
  return {sectionStart(Section::BackImage), header.BackImageSize, header.BackImagePackedSize};
}

// DataOffset counts from the package start, not from the items section. A bad index gives a block
// of zeros.
DataBlock SaverPackage::itemBlock(int index) const {
  if (index < 0 || index >= static_cast<int>(items.size())) return {};
  const TSaverItem& item = items[static_cast<size_t>(index)];
  return {packageStart() + item.DataOffset, item.DataSize, item.PackedSize};
}

DataBlock SaverPackage::maskBlock(int index) const {
  if (index < 0 || index >= static_cast<int>(masks.size())) return {};
  const TMaskRecord& mask = masks[static_cast<size_t>(index)];
  return {packageStart() + mask.DataOffset, mask.DataSize, mask.PackedSize};
}

DataBlock SaverPackage::enterSoundBlock(int index) const {
  if (index < 0 || index >= static_cast<int>(enterSounds.size())) return {};
  const TEnterSoundRecord& sound = enterSounds[static_cast<size_t>(index)];
  return {packageStart() + sound.DataOffset, sound.DataSize, sound.PackedSize};
}

// Music offsets count from the music section itself, not from the package start.
DataBlock SaverPackage::musicBlock(int index) const {
  if (index < 0 || index >= static_cast<int>(music.size())) return {};
  const TSaverItem& track = music[static_cast<size_t>(index)];
  return {sectionStart(Section::Music) + track.DataOffset, track.DataSize, track.PackedSize};
}

// The position is compared with the trailer first, so the subtraction cannot go negative. With the
// trailer at 5000, a block at 4900 may store 100 bytes but not 101.
bool SaverPackage::blockInsidePackage(const DataBlock& block) const {
  const qint64 stored = block.storedSize();
  // For a compressed block storedSize returns only the packed size, so the inflated size needs its
  // own test.
  if (block.size < 0 || stored < 0) return false;
  return block.position >= packageStart() && block.position <= trailerStart() &&
         stored <= trailerStart() - block.position;
}

}  // namespace package
