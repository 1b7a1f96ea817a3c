// Items built from the text settings of downloaded media.
#include "external_item.h"
#include "saver_package.h"

#include <gtest/gtest.h>

using namespace package;

namespace {

// The settings of one downloaded item, as text, with harmless defaults.
struct ExternalItemArgs {
  // These defaults are all valid input, so a test can change one field and blame the result on it.
  // For example, "fit" gives SizeMode 0 whatever the position keyword says.
  QString fullPath = QStringLiteral("/downloads/picture.jpg");
  QString extension = QStringLiteral(".jpg");
  QString positionKeyword = QStringLiteral("center");
  QString sizeKeyword = QStringLiteral("fit");
  bool bold = false;
  bool italic = false;
  QString fontSizeText = QStringLiteral("12");
  QString fontName = QStringLiteral("Verdana");
  bool shadow = false;
  bool antialiased = false;
  bool transparent = false;
  QString backColorText = QStringLiteral("#000000");
  QString labelYText = QStringLiteral("10");
  QString labelXText = QStringLiteral("20");
  QString fontColorText = QStringLiteral("#FFFFFF");
  QString labelPositionKeyword = QStringLiteral("bottom-right");
  QString caption = QStringLiteral("Hello");
};

// Returns a copy of the new item, so the result stays usable after the local package is gone. Pass
// a package to look at the lists around the item or to add several in a row.
TSaverItem addOne(const ExternalItemArgs& a, SaverPackage* into = nullptr) {
  SaverPackage local;
  SaverPackage& p = into ? *into : local;
  // Arguments go by position and many share a type, so swapping two of them still compiles. Note
  // that the label's Y text comes before its X text.
  AddExternalItem(p, a.fullPath, a.extension, a.positionKeyword, a.sizeKeyword, a.bold, a.italic, a.fontSizeText,
                  a.fontName, a.shadow, a.antialiased, a.transparent, a.backColorText, a.labelYText, a.labelXText,
                  a.fontColorText, a.labelPositionKeyword, a.caption);
  return p.items.back();
}

}  // namespace

TEST(AddExternalItem, GrowsItemsExternalFilesAndCountTogether) {
  SaverPackage p;
  // The count in the header is a field of its own, so it has to be set to match the two items
  // here. Each call must then raise it along with both lists.
  p.header.ItemCount = 2;
  p.items.resize(2);
  p.extraItems.resize(2);
  ExternalItemArgs a;
  addOne(a, &p);
  a.fullPath = QStringLiteral("/downloads/second.png");
  addOne(a, &p);
  EXPECT_EQ(p.header.ItemCount, 4);
  ASSERT_EQ(p.items.size(), 4u);
  ASSERT_EQ(p.extraItems.size(), 4u);
  // An item and its external file share one index. The two earlier items keep empty paths, and the
  // new ones land at 2 and 3 in the order they were added.
  EXPECT_TRUE(p.extraItems[1].ExternalFile.isEmpty());
  EXPECT_EQ(p.extraItems[2].ExternalFile, QStringLiteral("/downloads/picture.jpg"));
  EXPECT_EQ(p.extraItems[3].ExternalFile, QStringLiteral("/downloads/second.png"));
}

TEST(AddExternalItem, FixedFieldsAndCaptionSettings) {
  ExternalItemArgs a;
  a.labelXText = QStringLiteral("20");
  a.labelYText = QStringLiteral("1000");
  a.fontColorText = QStringLiteral("#102030");
  a.backColorText = QStringLiteral("#a0B0c0");
  a.shadow = true;
  a.transparent = true;
  a.caption = QStringLiteral("Line one\r\nLine two \u20AC");
  const TSaverItem item = addOne(a);
  // The bytes live in the external file, so offset and both sizes within the package are zero.
  EXPECT_EQ(item.DataOffset, 0);
  EXPECT_EQ(item.DataSize, 0);
  EXPECT_EQ(item.PackedSize, 0);
  EXPECT_EQ(item.Ext, QByteArray(".jpg"));
  EXPECT_EQ(item.LabelPosition, 4);
  // The text is in red, green, blue order, while the number holds red in the lowest byte: #102030
  // becomes 0x302010.
  EXPECT_EQ(item.FontColor, 0x302010);
  EXPECT_EQ(item.LabelBackColor, 0xC0B0A0);
  EXPECT_EQ(item.LabelX, 20);
  EXPECT_EQ(item.LabelY, 1000);
  EXPECT_EQ(item.FontName, QByteArray("Verdana"));
  EXPECT_EQ(item.FontSize, 12);
  // The caption is stored as Windows-1252, where the euro sign U+20AC is the single byte 0x80.
  // Line breaks pass through unchanged.
  EXPECT_EQ(item.Caption, QByteArray("Line one\r\nLine two \x80"));
  EXPECT_EQ(item.LabelTransparent, 1);
  EXPECT_EQ(item.LabelAntialiased, 0);
  EXPECT_EQ(item.LabelShadow, 1);
  EXPECT_EQ(item.SizeMode, 0);
  // The fields expected as -1 differ from those expected as 0; a zero-initialised item would not
  // pass.
  EXPECT_EQ(item.Duration, -1);
  EXPECT_EQ(item.MaskIndex, -1);
  EXPECT_EQ(item.EnterSoundIndex, -1);
  EXPECT_EQ(item.EffectSpeed, -1);
  EXPECT_EQ(item.ImageFlags, 0);
  EXPECT_TRUE(item.Effects.isEmpty());
}

TEST(AddExternalItem, ExtensionKeepsFiveCharactersNulFilledInTheRecord) {
  ExternalItemArgs a;
  a.extension = QStringLiteral(".jpeg-large");
  EXPECT_EQ(addOne(a).Ext, QByteArray(".jpeg"));
  a.extension = QStringLiteral(".gif");
  const QByteArray record = encodeItem(addOne(a));
  // Ext takes five bytes at offset 12 of the record. ".gif" has four characters, so one NUL fills
  // the rest, and the explicit length makes the comparison include it.
  EXPECT_EQ(record.mid(12, 5), QByteArray(".gif\0", 5));
}

// Case and surrounding blanks are ignored, but the rest must match exactly. Anything unknown falls
// back to 3, the same value as bottom-left; so "center" gives 6, yet "centre" gives 3.
TEST(AddExternalItem, LabelPositionKeywords) {
  const std::pair<const char*, int32_t> cases[] = {
      {"top-left", 0},      {"Top-Left ", 0},    {"  TOP-RIGHT", 1},  {"top-center", 2},
      {"bottom-left", 3},   {"bottom-right", 4}, {"bottom-center", 5}, {"center", 6},
      {"centre", 3},        {"top left", 3},     {"", 3},             {"top-left-x", 3},
  };
  for (const auto& [keyword, expected] : cases) {
    EXPECT_EQ(labelPositionFromKeyword(QString::fromLatin1(keyword)), expected) << '"' << keyword << '"';
    ExternalItemArgs a;
    a.labelPositionKeyword = QString::fromLatin1(keyword);
    // Checked again through AddExternalItem, to show that the keyword reaches the field.
    EXPECT_EQ(addOne(a).LabelPosition, expected) << '"' << keyword << '"';
  }
}

TEST(AddExternalItem, ColourTexts) {
  // Exactly six hex digits must follow the skipped first character, otherwise the result is white,
  // 0xFFFFFF. "# FF000" and "#-10000" have the right length, but a lenient number parser could
  // accept their blank or sign. "#ff8000" splits into ff, 80 and 00 and gives 0x0080FF.
  const std::pair<const char*, int32_t> cases[] = {
      {"#FF0000", 0x0000FF},  {"#00FF00", 0x00FF00}, {"#0000FF", 0xFF0000}, {"#ff8000", 0x0080FF},
      {"x123456", 0x563412},  // the first character is skipped, whatever it is
      {"#GG0000", 0xFFFFFF},  {"#FF00GG", 0xFFFFFF}, {"", 0xFFFFFF},       {"#", 0xFFFFFF},
      {"#FF00", 0xFFFFFF},    {"#FF000", 0xFFFFFF},  {"# FF000", 0xFFFFFF}, {"#-10000", 0xFFFFFF},
      {"#000000", 0x000000},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(colorFromText(QString::fromLatin1(text)), expected) << '"' << text << '"';
  }
  ExternalItemArgs a;
  a.fontColorText = QStringLiteral("#FF0000");
  a.backColorText = QStringLiteral("#GG0000");
  const TSaverItem item = addOne(a);
  EXPECT_EQ(item.FontColor, 0x000000FF);
  EXPECT_EQ(item.LabelBackColor, 0xFFFFFF);
}

TEST(AddExternalItem, LabelDistancesStayWithinZeroToThousand) {
  // Out-of-range distances are not clamped to the nearest limit: 1001 and -1 both become 50, like
  // text that is no number. Blanks around a number are accepted, so " 7 " gives 7, but trailing
  // letters as in "12px" are not. 99999999999 does not fit 32 bits.
  const std::pair<const char*, int32_t> cases[] = {
      {"0", 0},       {"1000", 1000}, {"1001", 50}, {"2000", 50},       {"-5", 50},  {"-1", 50},
      {"abc", 50},    {"", 50},       {"12px", 50}, {"99999999999", 50}, {" 7 ", 7}, {"300", 300},
  };
  for (const auto& [text, expected] : cases) {
    ExternalItemArgs a;
    a.labelXText = QString::fromLatin1(text);
    // The other distance stays at 5 while one is tested, so mixing up X and Y would show.
    a.labelYText = QStringLiteral("5");
    const TSaverItem x = addOne(a);
    EXPECT_EQ(x.LabelX, expected) << "x \"" << text << '"';
    EXPECT_EQ(x.LabelY, 5);
    a.labelXText = QStringLiteral("5");
    a.labelYText = QString::fromLatin1(text);
    const TSaverItem y = addOne(a);
    EXPECT_EQ(y.LabelY, expected) << "y \"" << text << '"';
    EXPECT_EQ(y.LabelX, 5);
  }
}

TEST(AddExternalItem, FontSizeIsDecimalOrMinusOne) {
  // Negative sizes are kept, as with -3, so a result of -1 can come from the text "-1" as well as
  // from a failed parse. Fractions and numbers too large for 32 bits count as failed.
  const std::pair<const char*, int32_t> cases[] = {
      {"12", 12}, {"-3", -3}, {"0", 0}, {"", -1}, {"big", -1}, {"10.5", -1}, {"99999999999", -1},
  };
  for (const auto& [text, expected] : cases) {
    ExternalItemArgs a;
    a.fontSizeText = QString::fromLatin1(text);
    EXPECT_EQ(addOne(a).FontSize, expected) << '"' << text << '"';
  }
}

TEST(AddExternalItem, SizeKeywords) {
  struct Case {
    const char* size;
    const char* position;
    int32_t expected;
  };
  // The position matters just for "none" and "fitbig", where "random" adds one: 2 becomes 3 and 4
  // becomes 5. Case is ignored, but unlike label positions these keywords are not trimmed: "fit "
  // is unknown and gives -1, and "random " does not count as random.
  const Case cases[] = {
      {"fit", "random", 0},     {"FIT", "", 0},           {"stretch", "random", 1},
      {"none", "center", 2},    {"none", "RANDOM", 3},    {"None", "random", 3},
      {"fitbig", "", 4},        {"fitbig", "random", 5},  {"FitBig", "Random", 5},
      {"fill", "random", -1},   {"", "", -1},             {"fit ", "", -1},
      {"none", "random ", 2},
  };
  for (const Case& c : cases) {
    ExternalItemArgs a;
    a.sizeKeyword = QString::fromLatin1(c.size);
    a.positionKeyword = QString::fromLatin1(c.position);
    EXPECT_EQ(addOne(a).SizeMode, c.expected) << c.size << " / " << c.position;
  }
}

TEST(AddExternalItem, FontStyleBitsAndLabelFlags) {
  struct Case {
    bool bold, italic;
    int32_t style;
  };
  // Bold contributes 2 and italic 4, so both together give 6.
  for (const Case c : {Case{false, false, 0}, Case{true, false, 2}, Case{false, true, 4}, Case{true, true, 6}}) {
    ExternalItemArgs a;
    a.bold = c.bold;
    a.italic = c.italic;
    EXPECT_EQ(addOne(a).FontStyle, c.style) << c.bold << c.italic;
  }
  // Counts through the eight combinations of the three flags, so a flag stored in another's field
  // is noticed. The fields must hold exactly 1 or 0, not the bit's own value such as 4.
  for (int bits = 0; bits < 8; ++bits) {
    ExternalItemArgs a;
    a.shadow = bits & 1;
    a.antialiased = bits & 2;
    a.transparent = bits & 4;
    const TSaverItem item = addOne(a);
    EXPECT_EQ(item.LabelShadow, (bits & 1) ? 1 : 0);
    EXPECT_EQ(item.LabelAntialiased, (bits & 2) ? 1 : 0);
    EXPECT_EQ(item.LabelTransparent, (bits & 4) ? 1 : 0);
  }
}

TEST(AddExternalItem, CaptionAndFontNameAreCutTo250AndEncodeIntoTheRecord) {
  ExternalItemArgs a;
  // 249 + 3 makes 252 characters. A cut at 250 leaves just the X of the last three, so the final
  // letter shows the exact place of the cut.
  a.caption = QString(249, QLatin1Char('c')) + QStringLiteral("XYZ");
  a.fontName = QString(100000, QLatin1Char('f'));
  const TSaverItem item = addOne(a);
  EXPECT_EQ(item.Caption.size(), 250);
  EXPECT_TRUE(item.Caption.endsWith('X'));
  EXPECT_EQ(item.FontName.size(), 250);
  // A cut text fits its ShortString: the record round-trips.
  const TSaverItem decoded = decodeItem(encodeItem(item));
  EXPECT_EQ(decoded.Caption, item.Caption);
  EXPECT_EQ(decoded.FontName, item.FontName);
}

TEST(ExternalFileExtension, TakesTheLastDotOfTheFileName) {
  // The dot must come after the last separator, which may be a slash or a backslash, so dots in
  // folder names do not count. Just the last dot matters and case is kept: clip.Movie.WMV gives
  // .WMV. A trailing dot gives "." alone.
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b/picture.jpg", ".jpg"}, {"C:\\x\\clip.Movie.WMV", ".WMV"}, {"/a.b/noext", ""},
      {"C:\\a.b\\noext", ""},       {"file.", "."},                     {"", ""},
  };
  for (const auto& [path, ext] : cases) {
    EXPECT_EQ(externalFileExtension(QString::fromLatin1(path)), QString::fromLatin1(ext)) << path;
  }
}
