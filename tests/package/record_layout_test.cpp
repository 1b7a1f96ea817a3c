// Field offsets of the header and the item record, checked against bytes laid
// out by hand at the documented offsets.
#include "package_header.h"
#include "saver_records.h"

#include <gtest/gtest.h>

#include <QJsonObject>

using namespace package;

namespace {

// Overwrites four bytes in place, lowest first, without growing the array. The cast to unsigned
// keeps the shifts well defined for negative values.
void putInt32(QByteArray& bytes, int offset, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

// Writes a length byte and then the characters: "Verdana" at 252 puts 7 there and the letters at
// 253 to 259. The rest of the field keeps what it held, and the text must fit one length byte, so
// at most 255 characters.
void putShortString(QByteArray& bytes, int offset, const QByteArray& text) {
  bytes[offset] = static_cast<char>(text.size());
  for (int i = 0; i < text.size(); ++i) bytes[offset + 1 + i] = text[i];
}

// Pairs a field's name in the JSON form with its byte offset; the boolean table uses it too. A
// name the JSON lacks reads as 0 or false and so fails its case.
struct IntCase {
  const char* field;
  int offset;
};

}  // namespace

TEST(HeaderLayout, Int32FieldsSitAtTheirOffsets) {
  const IntCase cases[] = {
      {"PackageSize", 0},          {"ItemCount", 8},           {"MusicCount", 12},
      {"MaskCount", 16},           {"DefaultSeconds", 20},     {"DefaultDisplayOrder", 24},
      {"ItemsSectionSize", 28},    {"BackImagePackedSize", 32}, {"BackImageSize", 36},
      {"MasksSectionSize", 40},    {"PreviewSize", 44},        {"MusicSectionSize", 48},
      {"StringsSectionSize", 52},  {"BannerSize", 56},         {"FlashModuleSize", 60},
      {"ExitBannerPackedSize", 68}, {"ExitBannerSize", 72},    {"LogoSize", 76},
      {"LogoPackedSize", 80},      {"EnterSoundsSectionSize", 84}, {"EnterSoundCount", 88},
      {"BackColor", 92},           {"BackColor2", 96},         {"GradientStyle", 100},
      {"BackImagePlacement", 104}, {"DefaultStretch", 112},    {"DefaultEffectSpeed", 136},
      {"LogoPosition", 208},       {"LogoMarginX", 212},       {"LogoMarginY", 216},
      {"RssOrder", 228},           {"RssBoxClear", 232},       {"RssBoxPosition", 236},
      {"RssMargin", 240},          {"RssFontColor", 248},      {"RssFontSize", 508},
  };
  for (const IntCase& c : cases) {
    // Starting from zeros leaves one non-zero field per case, so a value found under the name can
    // have come from this offset alone.
    QByteArray bytes(kHeaderSize, '\0');
    // -123456789 is F8A432EB in hex. Its four bytes differ, so a swapped byte order or an offset
    // that is off by one gives another number.
    putInt32(bytes, c.offset, -123456789);
    const QJsonObject json = recordToJson(headerFields(), decodeHeader(bytes));
    EXPECT_EQ(json.value(QLatin1String(c.field)).toInt(), -123456789) << c.field;
    // The way back has to use the same offset and leave the other bytes zero.
    EXPECT_EQ(encodeHeader(decodeHeader(bytes)), bytes) << c.field;
  }
}

TEST(HeaderLayout, BooleanFieldsSitAtTheirOffsets) {
  const IntCase cases[] = {
      {"BackFromDesktop", 108},  {"RandomBackColors", 109},     {"RandomGradient", 110},
      {"RebuildBackground", 111}, {"DefaultLoop", 116},         {"DefaultMute", 117},
      {"DefaultShuffleMelody", 118}, {"DefaultDesktopStart", 119}, {"IntroItem", 120},
      {"MuteVideos", 121},       {"CustomPlaylistAllowed", 122}, {"DefaultPlayOneRandom", 123},
      {"DefaultExitMouseMove", 124}, {"DefaultExitMouseButton", 125}, {"DefaultExitKeyboard", 126},
      {"DefaultExitESC", 127},   {"DefaultDisableTwoMonitors", 128}, {"WallpaperKey", 129},
      {"HideGeneralTab", 130},   {"HidePositionTab", 131},    {"HideEffectsTab", 132},
      {"HideSoundTab", 133},     {"HideBehaviorTab", 134},    {"HideFeaturesTab", 135},
      {"SlideZoomPan", 140},     {"SlideZoomTilt", 141},      {"AllowStandAlone", 224},
      {"AllowUpdates", 225},     {"RssAntialiased", 244},     {"RssShadow", 245},
      {"RssItalic", 503},        {"RssBold", 504},            {"KeepPreviousFrame", 512},
      {"DefaultHideClock", 513}, {"DefaultHideCalendar", 514}, {"DefaultDisableRSS", 515},
      {"DefaultDisableAutoupdate", 516},
  };
  for (const IntCase& c : cases) {
    QByteArray bytes(kHeaderSize, '\0');
    bytes[c.offset] = 7;  // any non-zero byte is true
    const QJsonObject json = recordToJson(headerFields(), decodeHeader(bytes));
    int trueCount = 0;
    // Counting the true booleans catches a field that reads its neighbour's byte as well as its
    // own: for offset 109, BackFromDesktop at 108 must stay false. isBool leaves the numeric
    // fields out of the count.
    for (auto it = json.begin(); it != json.end(); ++it) trueCount += it.value().isBool() && it.value().toBool();
    EXPECT_TRUE(json.value(QLatin1String(c.field)).toBool()) << c.field;
    EXPECT_EQ(trueCount, 1) << c.field;
  }
}

TEST(HeaderLayout, TextFieldsAndUnusedBytes) {
  QByteArray bytes(kHeaderSize, '\0');
  // These extensions are five-byte fields without a length byte. A full one ends where the next
  // begins, 142 plus 5 being 147, so the decoder must stop at the width; shorter ones end at a
  // zero byte.
  bytes.replace(142, 5, ".jpeg");  // five characters, no terminator
  bytes.replace(147, 4, ".png");
  bytes.replace(152, 3, ".gi");
  putShortString(bytes, 252, "Verdana");
  // encodeHeader gets nothing but the decoded header, so PackageHeader has to carry these bytes
  // along for the last comparison to hold.
  bytes[64] = 0x55;  // unused bytes survive a round trip
  bytes[170] = 0x66;
  const PackageHeader header = decodeHeader(bytes);
  EXPECT_EQ(header.BackImageExt, QByteArray(".jpeg"));
  EXPECT_EQ(header.ExitBannerExt, QByteArray(".png"));
  EXPECT_EQ(header.LogoExt, QByteArray(".gi"));
  EXPECT_EQ(header.RssFontName, QByteArray("Verdana"));
  EXPECT_EQ(encodeHeader(header), bytes);
}

TEST(ItemLayout, FieldsSitAtTheirOffsets) {
  QByteArray bytes(kItemRecordSize, '\0');
  // Neighbouring integers get different values, so reading one field at the next one's offset
  // fails.
  putInt32(bytes, 0, 1000);
  putInt32(bytes, 4, 2000);
  putInt32(bytes, 8, 300);
  // The characters start at 12 itself, with no length byte, unlike the short strings written at
  // 40, 300 and 584.
  bytes.replace(12, 4, ".jpg");
  putInt32(bytes, 20, 6);
  putShortString(bytes, 40, "Tahoma");
  putInt32(bytes, 292, 6);
  putInt32(bytes, 296, 24);
  putShortString(bytes, 300, "Line one\r\nLine two");
  putInt32(bytes, 564, 12);
  putInt32(bytes, 568, 4);
  putInt32(bytes, 572, 2);
  putInt32(bytes, 576, 1);
  putInt32(bytes, 580, 8);
  putShortString(bytes, 584, QByteArray("\x01\x03\x78"));
  // The last field ends at 840, the record size the package tests lay out by hand.
  putInt32(bytes, 836, 9);
  const TSaverItem item = decodeItem(bytes);
  EXPECT_EQ(item.DataOffset, 1000);
  EXPECT_EQ(item.DataSize, 2000);
  EXPECT_EQ(item.PackedSize, 300);
  EXPECT_EQ(item.Ext, QByteArray(".jpg"));
  EXPECT_EQ(item.LabelPosition, 6);
  EXPECT_EQ(item.FontName, QByteArray("Tahoma"));
  EXPECT_EQ(item.FontStyle, 6);
  EXPECT_EQ(item.FontSize, 24);
  EXPECT_EQ(item.Caption, QByteArray("Line one\r\nLine two"));
  EXPECT_EQ(item.Duration, 12);
  EXPECT_EQ(item.SizeMode, 4);
  EXPECT_EQ(item.MaskIndex, 2);
  EXPECT_EQ(item.EnterSoundIndex, 1);
  EXPECT_EQ(item.ImageFlags, 8);
  EXPECT_EQ(item.Effects, QByteArray("\x01\x03\x78"));
  EXPECT_EQ(item.EffectSpeed, 9);
  // Comparing whole records also shows that encodeItem leaves zeros in the gaps and behind the
  // short strings.
  EXPECT_EQ(encodeItem(item), bytes);
}

TEST(ItemLayout, ShortStringLengthBeyondItsFieldIsCut) {
  QByteArray bytes(kItemRecordSize, 'x');
  // The length byte claims 255, more than the field holds, and the x fill would supply those
  // characters. The decoder must read the byte as unsigned and cap it, or the text would run into
  // the bytes behind the field.
  bytes[300] = static_cast<char>(255);  // Caption holds at most 250 characters
  EXPECT_EQ(decodeItem(bytes).Caption.size(), 250);
}

TEST(SmallRecords, MaskEnterSoundAndDirectoryEntry) {
  QByteArray mask(kMaskRecordSize, '\0');
  putInt32(mask, 0, 10);
  putInt32(mask, 4, 20);
  putInt32(mask, 8, 30);
  mask[12] = 2;
  const TMaskRecord m = decodeMask(mask);
  EXPECT_EQ(m.DataOffset, 10);
  EXPECT_EQ(m.DataSize, 20);
  EXPECT_EQ(m.PackedSize, 30);
  EXPECT_EQ(m.Format, 2);

  QByteArray sound(kEnterSoundRecordSize, '\0');
  // Here the extension is a short string: 4 at offset 12 and the text from 13 on, unlike the
  // item's extension.
  putShortString(sound, 12, ".wav");
  EXPECT_EQ(decodeEnterSound(sound).Ext, QByteArray(".wav"));
  EXPECT_EQ(encodeEnterSound(decodeEnterSound(sound)), sound);

  QByteArray entry(kNamedEntrySize, '\0');
  // The name is exactly 16 characters with its padding, so it fills bytes 1 to 16, and Offset
  // follows at 20 after three zero bytes.
  putShortString(entry, 0, "o:clock:face    ");
  putInt32(entry, 20, 44);
  putInt32(entry, 24, 4);
  const TNamedDataEntry e = decodeNamedEntry(entry);
  // Decoding keeps the padding spaces. Code that compares with an unpadded name has to allow for
  // them.
  EXPECT_EQ(e.Name, QByteArray("o:clock:face    "));
  EXPECT_EQ(e.Offset, 44);
  EXPECT_EQ(e.Size, 4);
  EXPECT_EQ(encodeNamedEntry(e), entry);
}
