#pragma once

#include "record_fields.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>

// The fixed-size records inside the package sections.
namespace package {

inline constexpr int kItemRecordSize = 840;
inline constexpr int kMaskRecordSize = 16;
inline constexpr int kEnterSoundRecordSize = 20;
inline constexpr int kNamedEntrySize = 28;
inline constexpr int kResourceNameLength = 16;

// Item record (section 6). Music tracks (section 10) use the same shape; only
// their data fields and Ext are interpreted, and their DataOffset counts from
// the start of the music section.
struct TSaverItem {
  int32_t DataOffset = 0;
  int32_t DataSize = 0;
  int32_t PackedSize = 0;
  QByteArray Ext;
  int32_t LabelPosition = 0;
  int32_t FontColor = 0;
  int32_t LabelX = 0;
  int32_t LabelY = 0;
  int32_t LabelBackColor = 0;
  QByteArray FontName;
  int32_t FontStyle = 0;
  int32_t FontSize = -1;
  QByteArray Caption;
  int32_t LabelTransparent = 0;
  int32_t LabelAntialiased = 0;
  int32_t LabelShadow = 0;
  int32_t Duration = -1;
  int32_t SizeMode = -1;
  int32_t MaskIndex = -1;
  int32_t EnterSoundIndex = -1;
  int32_t ImageFlags = 0;
  QByteArray Effects;
  int32_t EffectSpeed = -1;

  QByteArray raw = QByteArray(kItemRecordSize, '\0');  // padding kept as read
};

struct TMaskRecord {
  int32_t DataOffset = 0;
  int32_t DataSize = 0;
  int32_t PackedSize = 0;
  int32_t Format = 0;  // 0 BMP, 1 PNG, anything else GIF
  QByteArray raw = QByteArray(kMaskRecordSize, '\0');
};

struct TEnterSoundRecord {
  int32_t DataOffset = 0;
  int32_t DataSize = 0;
  int32_t PackedSize = 0;
  QByteArray Ext;
  QByteArray raw = QByteArray(kEnterSoundRecordSize, '\0');
};

// The file of an item that comes from outside the package (downloaded media);
// empty for package items.
struct TExtraIMGData {
  QString ExternalFile;
};

// One entry of the named-resource directory (section 12).
struct TNamedDataEntry {
  QByteArray Name;  // as stored; lookups compare 16-character keys
  int32_t Offset = 0;  // from the first byte after the directory
  int32_t Size = 0;
  int32_t NameLength = 0;  // the stored length byte; only 16 can ever match
  QByteArray raw = QByteArray(kNamedEntrySize, '\0');
};

std::span<const FieldSpec<TSaverItem>> itemFields();
std::span<const FieldSpec<TMaskRecord>> maskFields();
std::span<const FieldSpec<TEnterSoundRecord>> enterSoundFields();

TSaverItem decodeItem(const QByteArray& bytes);
QByteArray encodeItem(const TSaverItem& item);
TMaskRecord decodeMask(const QByteArray& bytes);
QByteArray encodeMask(const TMaskRecord& mask);
TEnterSoundRecord decodeEnterSound(const QByteArray& bytes);
QByteArray encodeEnterSound(const TEnterSoundRecord& sound);
TNamedDataEntry decodeNamedEntry(const QByteArray& bytes);
QByteArray encodeNamedEntry(const TNamedDataEntry& entry);

// The 16-character lookup key of a resource name: padded with blanks, or cut.
QByteArray resourceKey(const QByteArray& name);

}  // namespace package
