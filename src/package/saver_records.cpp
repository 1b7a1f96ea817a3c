/*
 * Converts the fixed-size records of the package between bytes and structs. Items, masks and enter
 * sounds are described by field tables, which decodeWith and encodeWith pass to the shared
 * routines; named entries are converted by hand. Decoding keeps the bytes in raw and encoding
 * starts from them, so bytes that no field covers survive a round trip.
 */
#include "saver_records.h"

#include <array>

namespace package {
namespace {

using I = TSaverItem;
// Offsets are those of the stored bytes, gaps included: FontName takes a length byte and 250
// characters from 40 to 290, byte 291 is uncovered, and FontStyle starts at 292. The last field
// ends at 840, the record size; a field reaching beyond that would be read outside the buffer.
constexpr std::array kItemFields = {
    int32Field<I>("DataOffset", 0, &I::DataOffset),
    int32Field<I>("DataSize", 4, &I::DataSize),
    int32Field<I>("PackedSize", 8, &I::PackedSize),
    charsField<I>("Ext", 12, 5, &I::Ext),
    int32Field<I>("LabelPosition", 20, &I::LabelPosition),
    int32Field<I>("FontColor", 24, &I::FontColor),
    int32Field<I>("LabelX", 28, &I::LabelX),
    int32Field<I>("LabelY", 32, &I::LabelY),
    int32Field<I>("LabelBackColor", 36, &I::LabelBackColor),
    shortStringField<I>("FontName", 40, 250, &I::FontName),
    int32Field<I>("FontStyle", 292, &I::FontStyle),
    int32Field<I>("FontSize", 296, &I::FontSize),
    shortStringField<I>("Caption", 300, 250, &I::Caption),
    int32Field<I>("LabelTransparent", 552, &I::LabelTransparent),
    int32Field<I>("LabelAntialiased", 556, &I::LabelAntialiased),
    int32Field<I>("LabelShadow", 560, &I::LabelShadow),
    int32Field<I>("Duration", 564, &I::Duration),
    int32Field<I>("SizeMode", 568, &I::SizeMode),
    int32Field<I>("MaskIndex", 572, &I::MaskIndex),
    int32Field<I>("EnterSoundIndex", 576, &I::EnterSoundIndex),
    int32Field<I>("ImageFlags", 580, &I::ImageFlags),
    shortStringField<I>("Effects", 584, 250, &I::Effects),
    int32Field<I>("EffectSpeed", 836, &I::EffectSpeed),
};

using M = TMaskRecord;
// Format is a single byte; bytes 13 to 15 belong to no field and travel in raw.
constexpr std::array kMaskFields = {
    int32Field<M>("DataOffset", 0, &M::DataOffset),
    int32Field<M>("DataSize", 4, &M::DataSize),
    int32Field<M>("PackedSize", 8, &M::PackedSize),
    byteField<M>("Format", 12, &M::Format),
};

using E = TEnterSoundRecord;
constexpr std::array kEnterSoundFields = {
    int32Field<E>("DataOffset", 0, &E::DataOffset),
    int32Field<E>("DataSize", 4, &E::DataSize),
    int32Field<E>("PackedSize", 8, &E::PackedSize),
    shortStringField<E>("Ext", 12, 7, &E::Ext),
};

template <class R>
R decodeWith(std::span<const FieldSpec<R>> fields, const QByteArray& bytes, int size) {
  R record;
  record.raw = bytes.left(size);
  // Short input is filled up with NULs so that every table offset can be read. Fields in the
  // missing part become 0 or empty, not the defaults of the struct: FontSize is then 0 rather than
  // -1.
  record.raw.resize(size, '\0');
  decodeRecord(fields, record.raw, record);
  return record;
}

template <class R>
QByteArray encodeWith(std::span<const FieldSpec<R>> fields, const R& record, int size) {
  QByteArray bytes = record.raw;
  // Brings raw to the record size in case a caller has replaced it, since encodeRecord writes at
  // fixed offsets without growing the buffer.
  bytes.resize(size, '\0');
  encodeRecord(fields, record, bytes);
  return bytes;
}

}  // namespace

// The spans point into the constant tables above, so they stay valid for the whole run.
std::span<const FieldSpec<TSaverItem>> itemFields() { return kItemFields; }
std::span<const FieldSpec<TMaskRecord>> maskFields() { return kMaskFields; }
std::span<const FieldSpec<TEnterSoundRecord>> enterSoundFields() { return kEnterSoundFields; }

TSaverItem decodeItem(const QByteArray& bytes) { return decodeWith(itemFields(), bytes, kItemRecordSize); }
QByteArray encodeItem(const TSaverItem& item) { return encodeWith(itemFields(), item, kItemRecordSize); }
TMaskRecord decodeMask(const QByteArray& bytes) { return decodeWith(maskFields(), bytes, kMaskRecordSize); }
QByteArray encodeMask(const TMaskRecord& mask) { return encodeWith(maskFields(), mask, kMaskRecordSize); }
TEnterSoundRecord decodeEnterSound(const QByteArray& bytes) {
  return decodeWith(enterSoundFields(), bytes, kEnterSoundRecordSize);
}
QByteArray encodeEnterSound(const TEnterSoundRecord& sound) {
  return encodeWith(enterSoundFields(), sound, kEnterSoundRecordSize);
}

TNamedDataEntry decodeNamedEntry(const QByteArray& bytes) {
  TNamedDataEntry entry;
  entry.raw = bytes.left(kNamedEntrySize);
  entry.raw.resize(kNamedEntrySize, '\0');
  entry.NameLength = static_cast<unsigned char>(entry.raw.at(0));
  // The length byte is kept as stored, but at most 16 characters are taken: a stored 200 gives
  // NameLength 200 and a 16-byte Name.
  entry.Name = entry.raw.mid(1, std::min(entry.NameLength, kResourceNameLength));
  entry.Offset = readInt32(entry.raw, 20);
  entry.Size = readInt32(entry.raw, 24);
  return entry;
}

QByteArray encodeNamedEntry(const TNamedDataEntry& entry) {
  QByteArray bytes = entry.raw;
  bytes.resize(kNamedEntrySize, '\0');
  // The name is written as its padded key and the length byte as 16, whatever entry.NameLength
  // says. An entry read with a shorter name therefore changes its bytes when it is written back.
  const QByteArray key = resourceKey(entry.Name);
  bytes[0] = static_cast<char>(key.size());
  for (int i = 0; i < kResourceNameLength; ++i) bytes[1 + i] = key.at(i);
  writeInt32(bytes, 20, entry.Offset);
  writeInt32(bytes, 24, entry.Size);
  return bytes;
}

// Names that share their first 16 bytes get the same key, and letter case is kept.
QByteArray resourceKey(const QByteArray& name) {
  QByteArray key = name.left(kResourceNameLength);
  while (key.size() < kResourceNameLength) key.append(' ');
  return key;
}

}  // namespace package
