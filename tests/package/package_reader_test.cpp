#include "extraction.h"
#include "package_fixture.h"
#include "package_reader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include <zlib.h>

#include <cstring>
#include <functional>

using namespace package;

namespace {

// Gives the four bytes of v, lowest first: 840 is 0x348 and becomes 48 03 00 00. The cast to
// unsigned keeps the shifts well defined for negative values such as -5.
QByteArray le32(int32_t v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return b;
}

// compress2 reads the buffer's capacity from size and leaves the number of bytes used there.
// compressBound gives the worst case, so the buffer is cut afterwards; otherwise the padding would
// count as packed data.
QByteArray zlibCompress(const QByteArray& raw) {
  uLongf size = compressBound(raw.size());
  QByteArray out(static_cast<qsizetype>(size), '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()), raw.size(), 9);
  out.truncate(static_cast<qsizetype>(size));
  return out;
}

// A package laid out by hand, byte by byte, independent of PackageBuilder.
struct HandMadePackage {
  // The package without the runtime in front, so its length equals the PackageSize in its header.
  QByteArray bytes;
  QByteArray itemData = "ITEM-DATA-STORED";
  QByteArray songData = "SONG";
  QByteArray exitBanner = "EXIT-BANNER-PICTURE-EXIT-BANNER-PICTURE";

  // Joins the sections in file order: flash module, preview, exit banner, items, music, texts,
  // named resources. The header built here holds their sizes and no positions, so a reader has to
  // add up the sizes before a section to find it.
  HandMadePackage() {
    const QByteArray flash = "FLASH";
    const QByteArray preview = "PREVIEW";
    const QByteArray packedExit = zlibCompress(exitBanner);

    QByteArray item(840, '\0');
    // An item's DataOffset counts from the start of the package: 5 bytes of flash, 7 of preview,
    // the packed banner and the 840-byte record come before the data. PackedSize at offset 8 stays
    // 0, which marks the data as stored uncompressed.
    const int itemDataOffset = flash.size() + preview.size() + packedExit.size() + 840;
    item.replace(0, 4, le32(itemDataOffset));
    item.replace(4, 4, le32(itemData.size()));
    item.replace(12, 4, ".jpg");
    const QByteArray itemsSection = item + itemData;

    QByteArray song(840, '\0');
    song.replace(0, 4, le32(840));  // counts from the music section itself
    song.replace(4, 4, le32(songData.size()));
    song.replace(12, 4, ".mp3");
    const QByteArray musicSection = song + songData;

    QByteArray texts;
    // Text 15 is stored after 17, so file position and slot number differ for three texts:
    // position 15 holds slot 16, position 16 holds slot 17 and position 17 holds slot 15.
    const int fileOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 15, 18, 19};
    for (int slot : fileOrder) {
      const QByteArray text = slot == 15 ? QByteArray("Screen Saver\r\nClose=Zu") : "slot" + QByteArray::number(slot);
      // The length goes first in two bytes, low byte first, and no terminator follows: "slot0" is
      // 05 00 and five characters.
      texts += char(text.size() & 0xFF);
      texts += char(text.size() >> 8);
      texts += text;
    }

    // One directory entry: a length byte, 16 name characters padded with spaces, three bytes left
    // zero, then offset and size. Offset 0 is the first byte after the entries, where the 42 lies.
    QByteArray entry(28, '\0');
    entry[0] = 16;
    entry.replace(1, 16, "o:clock:pos     ");
    entry.replace(20, 4, le32(0));
    entry.replace(24, 4, le32(4));
    const QByteArray resources = le32(1) + entry + le32(42);

    const QByteArray body = flash + preview + packedExit + itemsSection + musicSection + texts + resources;
    QByteArray header(520, '\0');
    // PackageSize covers the sections and the trailer but not the runtime, so file size minus
    // PackageSize gives the package start.
    header.replace(0, 4, le32(body.size() + 530));
    header.replace(4, 4, le32(123));  // ignored by readers
    header.replace(8, 4, le32(1));    // ItemCount
    header.replace(12, 4, le32(1));   // MusicCount
    header.replace(28, 4, le32(itemsSection.size()));
    header.replace(44, 4, le32(preview.size()));
    header.replace(48, 4, le32(musicSection.size()));
    header.replace(52, 4, le32(texts.size()));
    header.replace(60, 4, le32(flash.size()));
    header.replace(68, 4, le32(packedExit.size()));
    header.replace(72, 4, le32(exitBanner.size()));
    bytes = body + header + "SCRBui.sig";
  }
};

}  // namespace

TEST(PackageReader, ReadsAHandMadePackage) {
  PackageFixture fixture;
  const HandMadePackage made;
  const QString file = fixture.write("hand.scr", made.bytes);
  QString error;
  const auto package = PackageReader::read(file, ReadScope::Everything, &error);
  ASSERT_TRUE(package) << error.toStdString();

  EXPECT_EQ(package->header.FileSizeSlot, QFile(file).size());
  EXPECT_EQ(package->packageStart(), 16);  // the runtime stand-in's length
  // Slot 15 is the caption table and is checked through captions below. Had the reader taken file
  // order for slot order, 16 and 17 would come back wrong here.
  for (int slot = 0; slot < 20; ++slot) {
    if (slot == 15) continue;
    EXPECT_EQ(package->text(slot), QStringLiteral("slot%1").arg(slot)) << slot;
  }
  EXPECT_EQ(package->captions.translate("Close"), "Zu");

  ASSERT_EQ(package->items.size(), 1u);
  EXPECT_EQ(package->extraItems.size(), 1u);
  EXPECT_EQ(package->items[0].Ext, QByteArray(".jpg"));
  // Both storage forms pass through readBlock: the item is copied as it is, while the exit banner
  // has a packed size in the header and is inflated.
  EXPECT_EQ(readBlock(*package, package->itemBlock(0)), made.itemData);
  ASSERT_EQ(package->music.size(), 1u);
  EXPECT_EQ(package->music[0].DataOffset, 840);
  EXPECT_EQ(readBlock(*package, package->musicBlock(0)), made.songData);
  EXPECT_EQ(readBlock(*package, package->flashModuleBlock()), QByteArray("FLASH"));
  EXPECT_EQ(readBlock(*package, package->previewBlock()), QByteArray("PREVIEW"));
  EXPECT_EQ(readBlock(*package, package->exitBannerBlock()), made.exitBanner);

  int32_t value = -1;
  // The lookup uses the name without the five padding spaces stored in the entry.
  EXPECT_TRUE(package->resources.ReadInteger(value, "o:clock:pos"));
  EXPECT_EQ(value, 42);
}

TEST(PackageReader, ScopesStopEarly) {
  PackageFixture fixture;
  const QString file = fixture.write("hand.scr", HandMadePackage().bytes);
  const auto trailer = PackageReader::read(file, ReadScope::Trailer);
  ASSERT_TRUE(trailer);
  // What lies beyond the chosen scope is left empty without an error, so a caller has to ask for
  // what it needs. The same holds for the items further down, although the header counts one.
  EXPECT_TRUE(trailer->texts[0].isEmpty());
  const auto texts = PackageReader::read(file, ReadScope::HeaderAndTexts);
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->text(0), "slot0");
  EXPECT_TRUE(texts->items.empty());
}

TEST(PackageReader, BuilderAndReaderAgree) {
  PackageFixture fixture;
  PackageBuilder builder;
  builder.header.DefaultSeconds = 9;
  builder.header.AllowStandAlone = true;
  builder.texts[0] = "Builder";
  builder.texts[15] = "Screen Saver\r\nA#13B=C#13D";
  builder.texts[17] = QByteArray("\x01\x03\x78");
  QByteArray big(300000, '\0');
  // The pattern repeats within a 512-byte stretch and changes from one stretch to the next, so the
  // block compresses well without being uniform.
  for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7) ^ (i >> 9));
  // The last BlockSource member asks for compression. It decides whether PackedSize comes back
  // above 0, as for item 0, or as 0, as for item 1.
  builder.items.push_back({TSaverItem{}, BlockSource{big, {}, true}});
  builder.items.push_back({TSaverItem{}, BlockSource{"stored", {}, false}});
  builder.items.push_back({TSaverItem{}, BlockSource{{}, {}, false}});  // an empty stored block
  builder.music.push_back({TSaverItem{}, BlockSource{"track one", {}, true}});
  builder.music.push_back({TSaverItem{}, BlockSource{"track two", {}, false}});
  builder.masks.push_back({TMaskRecord{}, BlockSource{"mask", {}, true}});
  builder.enterSounds.push_back({TEnterSoundRecord{}, BlockSource{"ding", {}, false}});
  builder.logo = BlockSource{"logo bytes", {}, true};
  builder.backImage = BlockSource{"back image", {}, true};
  // This name has 18 characters and an entry holds 16, so it is cut to o:cld:marginbott, which the
  // lookup at the end uses. The next name is shorter than the field.
  builder.resources.push_back({"o:cld:marginbottom", le32(5)});
  builder.resources.push_back({"short", "xy"});

  const QString file = fixture.write("built.scr", builder);
  QString error;
  const auto package = PackageReader::read(file, ReadScope::Everything, &error);
  ASSERT_TRUE(package) << error.toStdString();
  EXPECT_EQ(package->header.DefaultSeconds, 9);
  EXPECT_TRUE(package->header.AllowStandAlone);
  EXPECT_EQ(package->header.ItemCount, 3);
  EXPECT_EQ(package->texts[17], QByteArray("\x01\x03\x78"));
  // In the caption text #13 stands for a carriage return plus line feed, on both sides of the
  // equals sign.
  EXPECT_EQ(package->captions.translate("A\r\nB"), "C\r\nD");
  EXPECT_GT(package->items[0].PackedSize, 0);
  EXPECT_EQ(readBlock(*package, package->itemBlock(0)), big);
  EXPECT_EQ(package->items[1].PackedSize, 0);
  EXPECT_EQ(readBlock(*package, package->itemBlock(1)), QByteArray("stored"));
  // Zero length is a valid read, unlike the size of -1 that BlocksOutsideThePackageAreRefused
  // expects to fail.
  EXPECT_EQ(readBlock(*package, package->itemBlock(2)), QByteArray(""));
  EXPECT_EQ(package->music[0].DataOffset, 2 * 840);  // the first track follows the records
  EXPECT_EQ(readBlock(*package, package->musicBlock(0)), QByteArray("track one"));
  EXPECT_EQ(readBlock(*package, package->musicBlock(1)), QByteArray("track two"));
  EXPECT_EQ(readBlock(*package, package->maskBlock(0)), QByteArray("mask"));
  EXPECT_EQ(readBlock(*package, package->enterSoundBlock(0)), QByteArray("ding"));
  EXPECT_EQ(readBlock(*package, package->logoBlock()), QByteArray("logo bytes"));
  EXPECT_EQ(readBlock(*package, package->backImageBlock()), QByteArray("back image"));
  EXPECT_TRUE(package->resources.HasData("o:cld:marginbott"));
}

// Each case damages one thing; the reader must refuse the package, not crash.
// Each refusal is one line that names the section or field that failed the
// check, not a later one that the damage happened to upset.
TEST(PackageReader, RefusesDamagedPackagesNamingTheCause) {
  // damage edits the bytes in place and may shorten them; names is the piece of error text that
  // ties the refusal to its cause.
  struct Case {
    const char* what;
    std::function<void(QByteArray&)> damage;
    const char* names;
  };
  // The position is worked out from the current length, since the trailer comes last. The cases
  // capture this helper by reference, so it has to outlive them.
  const auto headerAt = [](QByteArray& bytes, int offset, int32_t value) {
    bytes.replace(bytes.size() - 530 + offset, 4, le32(value));
  };
  // PackageSize plus 100 is 84 more than the file, which has 16 bytes in front of the package.
  // ItemCount 2 needs 1680 bytes of records in a section of 856. 0x7FFFFFF0 would overflow 32-bit
  // arithmetic once the section's start is added.
  const Case cases[] = {
      {"no signature", [](QByteArray& b) { b[b.size() - 1] = 'X'; }, "signature missing"},
      {"too short", [](QByteArray& b) { b = b.right(100); }, "too short"},
      {"PackageSize beyond the file", [&](QByteArray& b) { headerAt(b, 0, b.size() + 100); }, "PackageSize"},
      {"PackageSize below the trailer", [&](QByteArray& b) { headerAt(b, 0, 100); }, "PackageSize 100"},
      {"negative section", [&](QByteArray& b) { headerAt(b, 44, -5); }, "PreviewSize -5 is negative"},
      {"sections past the trailer", [&](QByteArray& b) { headerAt(b, 28, 0x7FFFFFF0); },
       "ItemsSectionSize 2147483632 runs past the trailer"},
      {"item count past its section", [&](QByteArray& b) { headerAt(b, 8, 2); }, "ItemCount 2"},
      {"negative music count", [&](QByteArray& b) { headerAt(b, 12, -1); }, "MusicCount -1"},
      {"texts too short", [&](QByteArray& b) {
         // shrink the texts section: the last text runs past it
         int32_t size = 0;
         // StringsSectionSize is at offset 52. One byte less leaves texts 0 to 18 whole, and 19,
         // last in file order, loses its final character.
         std::memcpy(&size, b.constData() + b.size() - 530 + 52, 4);
         headerAt(b, 52, size - 1);
       }, "text 19 runs past the texts section"},
      // The directory would start inside the texts and read a text as its count.
      {"texts of size 0", [&](QByteArray& b) { headerAt(b, 52, 0); }, "(StringsSectionSize 0)"},
      {"directory count too large", [&](QByteArray& b) {
         // the directory count sits 4 + 28 + 4 bytes before the trailer
         b.replace(b.size() - 530 - 36, 4, le32(1000000));
       }, "named-resource directory of 1000000 entries"},
  };
  PackageFixture fixture;
  for (const Case& c : cases) {
    // Fresh bytes per case keep one damage from carrying over into the next.
    QByteArray bytes = HandMadePackage().bytes;
    c.damage(bytes);
    const QString file = fixture.write("damaged.scr", bytes);
    QString error;
    EXPECT_FALSE(PackageReader::read(file, ReadScope::Everything, &error)) << c.what;
    EXPECT_TRUE(error.contains(QLatin1String(c.names))) << c.what << ": " << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << c.what;
  }
  // A file that cannot be opened is refused as well, and the error argument may be left out.
  EXPECT_FALSE(PackageReader::read(fixture.path("missing.scr"), ReadScope::Trailer));
}

TEST(PackageReader, TextOfMaximumLength) {
  PackageFixture fixture;
  PackageBuilder builder;
  // 65535 is the largest length the two-byte prefix can hold. One character more would wrap to 0,
  // so build then returns no bytes and sets the error.
  builder.texts[19] = QByteArray(65535, 'n');
  const auto package = PackageReader::read(fixture.write("long.scr", builder), ReadScope::HeaderAndTexts);
  ASSERT_TRUE(package);
  EXPECT_EQ(package->texts[19].size(), 65535);
  builder.texts[19].append('!');
  QString error;
  EXPECT_TRUE(builder.build(&error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
}

TEST(PackageReader, TextsAreWindows1252) {
  PackageFixture fixture;
  PackageBuilder builder;
  // Bytes 80, 93 and 94 are where Windows-1252 differs from Latin-1: a euro sign and curly quotes
  // instead of control characters. E9 is the same in both.
  builder.texts[0] = QByteArray("Caf\xE9 \x80 \x93quoted\x94");
  const auto package = PackageReader::read(fixture.write("cp.scr", builder), ReadScope::HeaderAndTexts);
  ASSERT_TRUE(package);
  EXPECT_EQ(package->text(0), QString::fromUtf8("Café € “quoted”"));
}

TEST(PackageReader, BlocksOutsideThePackageAreRefused) {
  PackageFixture fixture;
  PackageBuilder builder;
  builder.items.push_back({TSaverItem{}, BlockSource{"data", {}, false}});
  auto package = PackageReader::read(fixture.write("b.scr", builder), ReadScope::Everything);
  ASSERT_TRUE(package);
  // The records are changed after a successful read, so readBlock has to check the range itself.
  // Offset -20 lands 4 bytes before the start of the file, since the package begins at 16, and
  // 0x7FFFFFFF plus 4 does not fit 32 bits.
  const struct {
    int32_t offset, size, packed;
  } cases[] = {{-20, 4, 0}, {0, 100000, 0}, {0, 4, 100000}, {0, -1, 0}, {0x7FFFFFFF, 4, 0}};
  for (const auto& c : cases) {
    package->items[0].DataOffset = c.offset;
    package->items[0].DataSize = c.size;
    package->items[0].PackedSize = c.packed;
    EXPECT_FALSE(readBlock(*package, package->itemBlock(0))) << c.offset << " " << c.size << " " << c.packed;
  }
}

TEST(PackageReader, NamedResourceSectionMayBeAbsent) {
  PackageFixture fixture;
  QByteArray bytes = PackageBuilder().build();
  // Drop the four-byte count of an empty directory and shrink PackageSize to match.
  bytes.remove(bytes.size() - 534, 4);
  int32_t size = 0;
  std::memcpy(&size, bytes.constData() + bytes.size() - 530, 4);
  // With the old PackageSize the computed package start would lie four bytes too early.
  size -= 4;
  std::memcpy(bytes.data() + bytes.size() - 530, &size, 4);
  const auto package = PackageReader::read(fixture.write("nores.scr", bytes), ReadScope::Everything);
  ASSERT_TRUE(package);
  EXPECT_TRUE(package->resources.entries().empty());

  // Between texts and trailer there may be nothing, or a whole count and what it announces. The
  // insertion moves the trailer, so its position is worked out again below.
  bytes.insert(bytes.size() - 530, "xy", 2);  // two stray bytes: a cut-off count
  size += 2;
  std::memcpy(bytes.data() + bytes.size() - 530, &size, 4);
  EXPECT_FALSE(PackageReader::read(fixture.write("cut.scr", bytes), ReadScope::Everything));
}
