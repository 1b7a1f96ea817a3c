/*
 * Reads the trailer at the end of a file, checks that the sizes and counts in its header describe
 * a possible layout, and then loads as much of the package as the caller's scope asks for. The
 * order matters: section positions are only used once the header has passed checkLayout, and the
 * record readers rely on the counts tested there. Helpers report trouble by throwing ReadFailure,
 * which the public read function turns into an empty result and a message. Records and directory
 * entries are loaded here, while the data of the named resources stays in the file.
 */
#include "package_reader.h"

#include "byte_codec.h"

#include <QFile>

#include <limits>

namespace package {
namespace {

// Carries the message from a helper to PackageReader::read, which catches it; callers of the
// reader never see this type.
class ReadFailure {
 public:
  explicit ReadFailure(QString reason) : reason(std::move(reason)) {}
  QString reason;
};

// Returns exactly the requested bytes or throws, so callers can decode fixed offsets without
// testing the length again. `what` names the part in the message.
QByteArray readExactly(QFile& file, qint64 position, qint64 size, const char* what) {
  // Comparing size with the bytes left, instead of adding position and size, cannot overflow. In a
  // 1000-byte file, position 900 allows a size of 100 and rejects 101.
  if (position < 0 || size < 0 || position > file.size() || size > file.size() - position) {
    throw ReadFailure(QStringLiteral("%1 lies outside the file").arg(QLatin1String(what)));
  }
  if (!file.seek(position)) throw ReadFailure(QStringLiteral("cannot seek to %1").arg(QLatin1String(what)));
  QByteArray bytes = file.read(size);
  if (bytes.size() != size) throw ReadFailure(QStringLiteral("short read of %1").arg(QLatin1String(what)));
  return bytes;
}

// The header field that holds each section's size, in file order.
const char* sectionSizeField(Section section) {
  // The names serve error messages only. The named resources have no size field of their own: they
  // take what is left before the trailer.
  switch (section) {
    case Section::FlashModule: return "FlashModuleSize";
    case Section::Preview: return "PreviewSize";
    case Section::Banner: return "BannerSize";
    case Section::ExitBanner: return "ExitBannerPackedSize";
    case Section::Logo: return "LogoPackedSize";
    case Section::Items: return "ItemsSectionSize";
    case Section::Masks: return "MasksSectionSize";
    case Section::EnterSounds: return "EnterSoundsSectionSize";
    case Section::BackImage: return "BackImagePackedSize";
    case Section::Music: return "MusicSectionSize";
    case Section::Texts: return "StringsSectionSize";
    case Section::NamedResources: break;
  }
  return "the named-resource section";
}

// The header's sizes must describe sections that fit between the package
// start and the trailer, and its counts records that fit in their sections.
void checkLayout(const SaverPackage& package) {
  const PackageHeader& h = package.header;
  // FileSizeSlot must already hold the real file size here, as it is the upper limit for
  // PackageSize.
  if (h.PackageSize < kTrailerSize || h.PackageSize > h.FileSizeSlot) {
    throw ReadFailure(QStringLiteral("PackageSize %1 does not fit the file").arg(h.PackageSize));
  }
  // With a PackageSize of 1530 this leaves 1000 bytes for sections; sizes of 600 and 500 then fail
  // at the second one, since 1100 exceeds 1000.
  const qint64 room = qint64(h.PackageSize) - kTrailerSize;
  qint64 used = 0;
  // Stopping at NamedResources relies on that enumerator coming after the sections that have a
  // size field.
  for (int s = 0; s < static_cast<int>(Section::NamedResources); ++s) {
    const qint64 size = package.sectionSize(static_cast<Section>(s));
    if (size < 0) {
      throw ReadFailure(
          QStringLiteral("%1 %2 is negative").arg(QLatin1String(sectionSizeField(static_cast<Section>(s)))).arg(size));
    }
    used += size;
    // Testing inside the loop lets the message name the section that first crosses the limit.
    if (used > room) {
      throw ReadFailure(QStringLiteral("%1 %2 runs past the trailer")
                            .arg(QLatin1String(sectionSizeField(static_cast<Section>(s))))
                            .arg(size));
    }
  }

  struct Count {
    const char* name;
    int32_t count;
    int recordSize;
    int32_t sectionSize;
  };
  const Count counts[] = {
      {"ItemCount", h.ItemCount, kItemRecordSize, h.ItemsSectionSize},
      {"MaskCount", h.MaskCount, kMaskRecordSize, h.MasksSectionSize},
      {"EnterSoundCount", h.EnterSoundCount, kEnterSoundRecordSize, h.EnterSoundsSectionSize},
      {"MusicCount", h.MusicCount, kItemRecordSize, h.MusicSectionSize},
  };
  for (const Count& c : counts) {
    // The product is taken in 64 bits so that a huge count cannot wrap round and pass. A section
    // may be larger than its records.
    if (c.count < 0 || qint64(c.count) * c.recordSize > c.sectionSize) {
      throw ReadFailure(QStringLiteral("%1 %2 does not fit its section of %3 bytes")
                            .arg(QLatin1String(c.name))
                            .arg(c.count)
                            .arg(c.sectionSize));
    }
  }
}

// Each text is a 16-bit length followed by that many bytes, so one text holds at most 65535. Bytes
// after the last text are ignored, but a section too short for every length field is an error,
// even if the texts are empty.
TSCVarSizeInfo parseTexts(const QByteArray& section) {
  TSCVarSizeInfo texts;
  qsizetype position = 0;
  // The loop follows the order in the file, while the slot number decides where the text is kept.
  for (int slot : kTextFileOrder) {
    const auto pastEnd = [&] {
      return ReadFailure(
          QStringLiteral("text %1 runs past the texts section (StringsSectionSize %2)").arg(slot).arg(section.size()));
    };
    // The length field needs two bytes of its own. With a first length of 3, its text fills bytes
    // 2 to 4 and the next length is read at 5.
    if (position + 2 > section.size()) throw pastEnd();
    const int length = readUInt16(section, position);
    position += 2;
    if (length > section.size() - position) throw pastEnd();
    texts[static_cast<size_t>(slot)] = section.mid(position, length);
    position += length;
  }
  return texts;
}

// The directory is a 32-bit count followed by fixed-size entries, with the resource data after it
// up to the trailer.
NamedResources readDirectory(QFile& file, const SaverPackage& package) {
  const qint64 start = package.sectionStart(Section::NamedResources);
  const qint64 rest = package.trailerStart() - start;
  // A package without named resources may end its last section right at the
  // trailer; anything between 1 and 3 bytes is a cut-off count.
  if (rest == 0) return NamedResources(package.filePath, {}, start, package.trailerStart());
  if (rest < 4) {
    throw ReadFailure(QStringLiteral("the named-resource count is cut off (%1 bytes before the trailer)").arg(rest));
  }
  const int32_t count = readInt32(readExactly(file, start, 4, "the named-resource count"), 0);
  // Checked before the entries are read or reserved, so a damaged count cannot cause a huge
  // allocation.
  if (count < 0 || qint64(count) * kNamedEntrySize > rest - 4) {
    throw ReadFailure(QStringLiteral("the named-resource directory of %1 entries does not fit its %2 bytes")
                          .arg(count)
                          .arg(rest - 4));
  }
  const QByteArray bytes = readExactly(file, start + 4, qint64(count) * kNamedEntrySize, "the named-resource directory");
  std::vector<TNamedDataEntry> entries;
  entries.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) entries.push_back(decodeNamedEntry(bytes.mid(qsizetype(i) * kNamedEntrySize, kNamedEntrySize)));
  return NamedResources(package.filePath, std::move(entries), start + 4 + qint64(count) * kNamedEntrySize,
                        package.trailerStart());
}

// Reads the whole run of records at once, then hands each fixed-size slice to `decode`. The count
// must have passed checkLayout, since a negative one would become an enormous reserve; zero gives
// an empty vector.
template <class Record, class Decode>
std::vector<Record> readRecords(QFile& file, qint64 position, int32_t count, int recordSize, Decode decode,
                                const char* what) {
  const QByteArray bytes = readExactly(file, position, qint64(count) * recordSize, what);
  std::vector<Record> records;
  records.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) records.push_back(decode(bytes.mid(qsizetype(i) * recordSize, recordSize)));
  return records;
}

}  // namespace

std::optional<SaverPackage> PackageReader::read(const QString& path, ReadScope scope, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
    return std::nullopt;
  }
  try {
    SaverPackage package;
    package.filePath = path;
    const qint64 fileSize = file.size();
    if (fileSize < kTrailerSize) throw ReadFailure(QStringLiteral("no saver package (the file is too short)"));
    // Positions and sizes in the header are 32-bit, and the file size is stored in such a field
    // below.
    if (fileSize > std::numeric_limits<int32_t>::max()) {
      throw ReadFailure(QStringLiteral("the file is larger than a saver package can address"));
    }
    const QByteArray trailer = readExactly(file, fileSize - kTrailerSize, kTrailerSize, "the trailer");
    // The ten bytes after the header are the signature; testing them first keeps an ordinary file
    // from being reported as a damaged package.
    if (trailer.mid(kHeaderSize) != QByteArray(kSignature, kSignatureSize)) {
      throw ReadFailure(QStringLiteral("no saver package (signature missing)"));
    }
    package.header = decodeHeader(trailer.left(kHeaderSize));
    // The stored FileSizeSlot means nothing; every position counts from the real size.
    package.header.FileSizeSlot = static_cast<int32_t>(fileSize);
    checkLayout(package);
    // In this scope the texts, resources, captions and record lists keep their default values.
    if (scope == ReadScope::Trailer) return package;

    // The texts first: the directory starts where they end, so a wrong texts
    // size would otherwise be reported as a directory that does not fit.
    package.texts = parseTexts(readExactly(file, package.sectionStart(Section::Texts),
                                           package.header.StringsSectionSize, "the texts section"));
    package.resources = readDirectory(file, package);
    package.captions = CaptionTable::load(package.text(kCaptionTranslationText), QStringLiteral("Screen Saver"));
    if (scope == ReadScope::HeaderAndTexts) return package;

    const PackageHeader& h = package.header;
    package.items = readRecords<TSaverItem>(file, package.sectionStart(Section::Items), h.ItemCount,
                                            kItemRecordSize, decodeItem, "the item records");
    package.extraItems.assign(package.items.size(), TExtraIMGData{});
    package.masks = readRecords<TMaskRecord>(file, package.sectionStart(Section::Masks), h.MaskCount,
                                             kMaskRecordSize, decodeMask, "the mask records");
    package.enterSounds = readRecords<TEnterSoundRecord>(file, package.sectionStart(Section::EnterSounds),
                                                         h.EnterSoundCount, kEnterSoundRecordSize,
                                                         decodeEnterSound, "the enter-sound records");
    package.music = readRecords<TSaverItem>(file, package.sectionStart(Section::Music), h.MusicCount,
                                            kItemRecordSize, decodeItem, "the music records");
    return package;
  } catch (const ReadFailure& failure) {
    // The partly filled package is discarded with the try block, so a caller gets either
    // everything its scope asked for or nothing.
    if (error) *error = failure.reason;
    return std::nullopt;
  }
}

}  // namespace package
