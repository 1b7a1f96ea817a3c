/*
 * Checks how named values are found and read in a package. Most tests build a small package on
 * disk and read it back, then query its resources; others construct NamedResources from
 * hand-edited entries that a normal package would not contain. Together they fix the name
 * matching, the result for values of the wrong size, and which failures leave the caller's
 * variable alone.
 */
#include "package_fixture.h"
#include "package_reader.h"

#include <gtest/gtest.h>

using namespace package;

namespace {

QByteArray le32(int32_t v) {
  QByteArray b(4, '\0');
  // Shifting as unsigned gives the same bytes on any machine: -7 becomes F9 FF FF FF.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return b;
}

SaverPackage readResources(const PackageFixture& fixture, const std::vector<PackageBuilder::Resource>& resources) {
  PackageBuilder builder;
  builder.resources = resources;
  // Reading just the header and texts is enough for the resource table to be there. If reading
  // fails, the test is marked failed and goes on with an empty package.
  auto package = PackageReader::read(fixture.write("res.scr", builder), ReadScope::HeaderAndTexts);
  EXPECT_TRUE(package);
  return package ? *package : SaverPackage{};
}

}  // namespace

TEST(NamedResources, LookupPadsAndCutsNames) {
  PackageFixture fixture;
  const SaverPackage package = readResources(
      fixture, {{"o:clock:face", "FACE"}, {"o:cld:marginbottom", le32(12)}, {"dup", "first"}, {"dup", "second"}});
  const auto& r = package.resources;
  struct Case {
    QByteArray name;
    bool found;
  };
  // Names are compared as 16 characters, filled with spaces or cut. "o:clock:face" has 12, so four
  // trailing spaces make no difference. "o:cld:marginbottom" has 18 and is stored as
  // "o:cld:marginbott", so longer names with the same first 16 characters match as well. Case
  // matters.
  const Case cases[] = {{"o:clock:face", true},       {"o:clock:face    ", true}, {"o:clock:fac", false},
                        {"O:CLOCK:FACE", false},      {"o:cld:marginbott", true},  {"o:cld:marginbottom", true},
                        {"o:cld:marginbottomXYZ", true}, {"missing", false}};
  for (const Case& c : cases) EXPECT_EQ(r.HasData(c.name), c.found) << c.name.constData();
  QByteArray text;
  ASSERT_TRUE(r.ReadString(text, "dup"));
  EXPECT_EQ(text, QByteArray("first"));  // the first entry wins
  ASSERT_TRUE(r.ReadStream(text, "o:clock:face"));
  EXPECT_EQ(text, QByteArray("FACE"));
}

TEST(NamedResources, ReadIntegerRules) {
  PackageFixture fixture;
  const SaverPackage package = readResources(fixture, {{"four", le32(-7)}, {"two", "ab"}});
  QStringList log;
  const auto logger = [&log](const QString& line) { log << line; };

  // Starting from 99 shows whether a call wrote to the variable at all.
  int32_t value = 99;
  EXPECT_TRUE(package.resources.ReadInteger(value, "four", logger));
  EXPECT_EQ(value, -7);

  value = 99;
  EXPECT_FALSE(package.resources.ReadInteger(value, "two", logger));
  // A value of the wrong size sets the result to 0 and logs a line, whereas a missing name further
  // down leaves 99 in place.
  EXPECT_EQ(value, 0);
  EXPECT_EQ(log, QStringList{"Corrupted data while reading two"});

  value = 99;
  QByteArray untouched = "keep";
  EXPECT_FALSE(package.resources.ReadInteger(value, "missing", logger));
  EXPECT_FALSE(package.resources.ReadStream(untouched, "missing"));
  EXPECT_EQ(value, 99);
  EXPECT_EQ(untouched, QByteArray("keep"));
}

TEST(NamedResources, EntryWithAnotherNameLengthIsNeverFound) {
  TNamedDataEntry entry;
  entry.Name = "abc";
  // Lookups use the full 16-character form, so an entry whose stored length is 3 cannot match even
  // its own name.
  entry.NameLength = 3;
  NamedResources resources(QString(), {entry}, 0, 0);
  EXPECT_FALSE(resources.HasData("abc"));
}

TEST(NamedResources, EntryPointingOutsideThePackageReadsNothing) {
  PackageFixture fixture;
  SaverPackage package = readResources(fixture, {{"data", "1234"}});
  // A copy, so moving the offset does not touch the package's own table.
  auto entries = package.resources.entries();
  // 1 GiB, far past the end of this small file. The name is still in the table, so it is the
  // position that makes the read fail, and the caller's bytes stay as they were.
  entries[0].Offset = 1 << 30;
  NamedResources moved(package.filePath, entries, package.resources.firstBytePosition(), package.trailerStart());
  QByteArray bytes = "keep";
  EXPECT_FALSE(moved.ReadStream(bytes, "data"));
  EXPECT_EQ(bytes, QByteArray("keep"));
}
