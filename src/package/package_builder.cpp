/*
 * Packs a saver's content into one block of bytes that ends in a header and signature, either into
 * a device, into memory, or behind a copy of a runtime program. Packing runs in two passes: the
 * first prepares each block and computes sizes and offsets, the second writes the bytes in that
 * same order. The sum of sizes in the first pass and the sequence of writes in the second must
 * therefore stay in step, or the stored offsets point at wrong bytes. The helpers report trouble
 * by throwing, and the package writer turns that into false and an error text.
 */
#include "package_builder.h"

#include "byte_codec.h"
#include "extraction.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <zlib.h>

#include <filesystem>
#include <system_error>

#include <limits>

namespace package {
namespace {

// Thrown by the helpers below and caught in PackageBuilder::write, which hands `reason` to the
// caller. It does not derive from std::exception, so a handler for that type would miss it.
class BuildFailure {
 public:
  explicit BuildFailure(QString reason) : reason(std::move(reason)) {}
  QString reason;
};

// One block ready to be written: its stored bytes in memory, or a file that
// is streamed when stored uncompressed.
struct PreparedBlock {
  QByteArray bytes;   // stored bytes (compressed when packedSize > 0), unless `file` is set
  QString file;       // stored uncompressed, streamed from here
  qint64 size = 0;    // inflated size
  // Stays 0 for a block stored uncompressed and for an empty one.
  qint64 packedSize = 0;
  // The bytes the block takes up in the package: 1000 bytes packed to 400 take 400, while the same
  // block uncompressed has packedSize 0 and takes 1000.
  qint64 storedSize() const { return packedSize > 0 ? packedSize : size; }
};

// Accepts 0 to 2147483647, the range of the format's signed 32-bit fields; `what` names the
// offending part in the error text.
int32_t checkedInt32(qint64 value, const QString& what) {
  if (value < 0 || value > std::numeric_limits<int32_t>::max()) {
    throw BuildFailure(QStringLiteral("%1 is larger than a saver package can hold").arg(what));
  }
  return static_cast<int32_t>(value);
}

QByteArray readSourceFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw BuildFailure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
  return file.readAll();
}

// `bound` goes in as the buffer's capacity and comes back as the real length of the stream, hence
// the truncate at the end.
QByteArray compress(const QByteArray& raw) {
  uLongf bound = compressBound(static_cast<uLong>(raw.size()));
  QByteArray packed(static_cast<qsizetype>(bound), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &bound, reinterpret_cast<const Bytef*>(raw.constData()),
                static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
    throw BuildFailure(QStringLiteral("zlib could not compress a block"));
  }
  packed.truncate(static_cast<qsizetype>(bound));
  return packed;
}

// Settles a block's sizes before anything is written. An uncompressed file is only looked up, so
// its content stays on disk until PackageWriter streams it; a compressed one must be loaded whole,
// because its packed size is known only after compressing. When both are set, `file` wins over
// `bytes`.
PreparedBlock prepare(const BlockSource& source, bool compressed) {
  PreparedBlock block;
  if (!compressed && !source.file.isEmpty()) {
    const QFileInfo info(source.file);
    if (!info.isFile() || !info.isReadable()) throw BuildFailure(QStringLiteral("cannot read %1").arg(source.file));
    block.file = source.file;
    // This size goes into the records and offsets, so the writer later takes exactly this many
    // bytes from the file, even if it has grown since.
    block.size = info.size();
    return block;
  }
  const QByteArray raw = source.file.isEmpty() ? source.bytes : readSourceFile(source.file);
  block.size = raw.size();
  // zlib turns even empty input into a few bytes of stream, so an empty block skips it and keeps
  // both sizes at 0.
  if (compressed && !raw.isEmpty()) {
    block.bytes = compress(raw);
    block.packedSize = block.bytes.size();
  } else {
    block.bytes = raw;
  }
  return block;
}


// Both overloads throw on a short write, so a normal return means the device took every byte. The
// device is borrowed and must outlive the writer.
class PackageWriter {
 public:
  explicit PackageWriter(QIODevice& out) : out_(out) {}

  qint64 written() const { return written_; }

  void write(const QByteArray& bytes) {
    if (out_.write(bytes) != bytes.size()) throw BuildFailure(QStringLiteral("cannot write: %1").arg(out_.errorString()));
    written_ += bytes.size();
  }

  void write(const PreparedBlock& block) {
    if (block.file.isEmpty()) {
      write(block.bytes);
      return;
    }
    QFile file(block.file);
    if (!file.open(QIODevice::ReadOnly)) throw BuildFailure(QStringLiteral("cannot read %1").arg(block.file));
    // One buffer for every piece: thousands of photos need no allocation each.
    if (buffer_.size() < kCopyBlockSize) buffer_.resize(kCopyBlockSize);
    qint64 left = block.size;
    while (left > 0) {
      // The last piece is cut to what is left: 1200000 bytes go out as 524288, 524288 and 151424.
      const qint64 got = file.read(buffer_.data(), std::min(left, kCopyBlockSize));
      // Zero (end of file) and -1 (read error) both end the pack: the size is already part of the
      // offsets, and fewer bytes would shift everything behind this block.
      if (got <= 0) throw BuildFailure(QStringLiteral("%1 changed while it was packed").arg(block.file));
      if (out_.write(buffer_.constData(), got) != got) {
        throw BuildFailure(QStringLiteral("cannot write: %1").arg(out_.errorString()));
      }
      written_ += got;
      left -= got;
    }
  }

 private:
  QIODevice& out_;
  qint64 written_ = 0;
  QByteArray buffer_;
};

// A records-then-data section: the records' data fields point at the data
// that follows them, counted from `base` (the package start, or for music
// the section start).
template <class Record>
struct RecordSection {
  // Runs parallel to `blocks`: record i describes block i.
  std::vector<Record> records;
  std::vector<PreparedBlock> blocks;
  // Records and stored data together.
  qint64 size = 0;
};

// Data starts right after the last record. Two 40-byte records in a section at 1000 put the first
// block at 1080; if it stores 500 bytes, the second lies at 1580. With base 0 those are the
// offsets recorded; with base 1000 they become 80 and 580.
template <class Record, class Entry>
RecordSection<Record> layoutSection(const std::vector<Entry>& entries, int recordSize, qint64 sectionOffset,
                                    qint64 base, const char* what) {
  RecordSection<Record> section;
  qint64 position = sectionOffset + qint64(entries.size()) * recordSize;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    PreparedBlock block = prepare(entry.data, entry.data.compress);
    Record record = entry.record;
    const QString name = QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(i);
    record.DataOffset = checkedInt32(position - base, name + QStringLiteral(" offset"));
    // DataSize is the inflated size, yet the position advances by the stored size, which is
    // smaller when compression paid off.
    record.DataSize = checkedInt32(block.size, name);
    record.PackedSize = checkedInt32(block.packedSize, name);
    position += block.storedSize();
    section.records.push_back(std::move(record));
    section.blocks.push_back(std::move(block));
  }
  section.size = position - sectionOffset;
  return section;
}

// Writes all records before the first block, the order layoutSection counted on. `progress` runs
// after each block with a count starting at 1, and not at all for an empty section.
template <class Record>
void writeSection(PackageWriter& writer, const RecordSection<Record>& section, QByteArray (*encode)(const Record&),
                  const std::function<void(size_t, size_t)>& progress = {}) {
  for (const Record& record : section.records) writer.write(encode(record));
  for (size_t i = 0; i < section.blocks.size(); ++i) {
    writer.write(section.blocks[i]);
    if (progress) progress(i + 1, section.blocks.size());
  }
}

// Each text is a 16-bit length followed by its bytes, so 300 bytes take 302. The sequence comes
// from kTextFileOrder, not from the slot numbers.
QByteArray encodeTexts(const TSCVarSizeInfo& texts) {
  QByteArray bytes;
  for (int slot : kTextFileOrder) {
    const QByteArray& text = texts[static_cast<size_t>(slot)];
    // Without this check the cast below would wrap: a length of 65536 would be stored as 0.
    if (text.size() > 0xFFFF) throw BuildFailure(QStringLiteral("text %1 is longer than 65535 bytes").arg(slot));
    bytes.append(uint16Bytes(static_cast<uint16_t>(text.size())));
    bytes.append(text);
  }
  return bytes;
}

// Layout is the count, the directory, then the data. Offsets count from the first data byte, not
// from the package start: resources of 10 and 4 bytes get offsets 0 and 10. An empty list still
// writes its count.
QByteArray encodeResources(const std::vector<PackageBuilder::Resource>& resources) {
  QByteArray directory = int32Bytes(static_cast<int32_t>(resources.size()));
  QByteArray data;
  for (const PackageBuilder::Resource& resource : resources) {
    TNamedDataEntry entry;
    entry.Name = resource.name;
    entry.Offset = checkedInt32(data.size(), QStringLiteral("the named resources"));
    entry.Size = checkedInt32(resource.bytes.size(), QStringLiteral("resource ") + QString::fromLatin1(resource.name));
    directory.append(encodeNamedEntry(entry));
    data.append(resource.bytes);
  }
  return directory + data;
}

}  // namespace

// A failure while sizes are computed leaves `out` untouched; one during the writes leaves part of
// a package in it, which the caller has to discard.
bool PackageBuilder::write(QIODevice& out, QString* error) const {
  try {
    // A copy, since this method is const and the computed fields must not end up in the builder's
    // own header.
    PackageHeader h = header;
    // The flag passed here decides about compression; the `compress` member of these six single
    // blocks is not consulted.
    const PreparedBlock flash = prepare(flashModule, false);
    const PreparedBlock previewBlock = prepare(preview, false);
    const PreparedBlock bannerBlock = prepare(banner, false);
    const PreparedBlock exitBannerBlock = prepare(exitBanner, true);
    const PreparedBlock logoBlock = prepare(logo, true);
    const PreparedBlock backImageBlock = prepare(backImage, true);

    h.FlashModuleSize = checkedInt32(flash.size, QStringLiteral("the Flash module"));
    h.PreviewSize = checkedInt32(previewBlock.size, QStringLiteral("the preview"));
    h.BannerSize = checkedInt32(bannerBlock.size, QStringLiteral("the banner"));
    h.ExitBannerPackedSize = checkedInt32(exitBannerBlock.packedSize, QStringLiteral("the exit banner"));
    h.ExitBannerSize = checkedInt32(exitBannerBlock.size, QStringLiteral("the exit banner"));
    h.LogoPackedSize = checkedInt32(logoBlock.packedSize, QStringLiteral("the logo"));
    h.LogoSize = checkedInt32(logoBlock.size, QStringLiteral("the logo"));
    h.BackImagePackedSize = checkedInt32(backImageBlock.packedSize, QStringLiteral("the background picture"));
    h.BackImageSize = checkedInt32(backImageBlock.size, QStringLiteral("the background picture"));

    // From here `offset` is the distance from the package start to the next section. Packed sizes
    // are right for the exit banner and the logo because both are compressed, or 0 when empty.
    qint64 offset = flash.size + previewBlock.size + bannerBlock.size + exitBannerBlock.packedSize +
                    logoBlock.packedSize;
    const auto itemSection = layoutSection<TSaverItem>(items, kItemRecordSize, offset, 0, "item");
    offset += itemSection.size;
    const auto maskSection = layoutSection<TMaskRecord>(masks, kMaskRecordSize, offset, 0, "mask");
    offset += maskSection.size;
    const auto soundSection =
        layoutSection<TEnterSoundRecord>(enterSounds, kEnterSoundRecordSize, offset, 0, "enter sound");
    // The background picture sits between the enter sounds and the music, so it has to be counted
    // before the music section is laid out.
    offset += soundSection.size + backImageBlock.packedSize;
    // Passing `offset` as the base too makes music offsets relative to their own section, unlike
    // those of items, masks and enter sounds.
    const auto musicSection = layoutSection<TSaverItem>(music, kItemRecordSize, offset, offset, "music track");
    offset += musicSection.size;
    const QByteArray textBytes = encodeTexts(texts);
    const QByteArray resourceBytes = encodeResources(resources);
    offset += textBytes.size() + resourceBytes.size();

    h.ItemCount = checkedInt32(qint64(items.size()), QStringLiteral("the item count"));
    h.ItemsSectionSize = checkedInt32(itemSection.size, QStringLiteral("the items section"));
    h.MaskCount = checkedInt32(qint64(masks.size()), QStringLiteral("the mask count"));
    h.MasksSectionSize = checkedInt32(maskSection.size, QStringLiteral("the masks section"));
    h.EnterSoundCount = checkedInt32(qint64(enterSounds.size()), QStringLiteral("the enter-sound count"));
    h.EnterSoundsSectionSize = checkedInt32(soundSection.size, QStringLiteral("the enter-sounds section"));
    h.MusicCount = checkedInt32(qint64(music.size()), QStringLiteral("the music count"));
    h.MusicSectionSize = checkedInt32(musicSection.size, QStringLiteral("the music section"));
    h.StringsSectionSize = checkedInt32(textBytes.size(), QStringLiteral("the texts section"));
    // The trailer counts into PackageSize. The field after it also adds out.pos(), so it must be
    // computed before the first write: behind a 3000000-byte runtime, a 1000000-byte package gives
    // 4000000.
    h.PackageSize = checkedInt32(offset + kTrailerSize, QStringLiteral("the package"));
    // Not interpreted by readers; the size of the whole file is the natural value.
    h.FileSizeSlot = checkedInt32(out.pos() + h.PackageSize, QStringLiteral("the saver file"));

    PackageWriter writer(out);
    writer.write(flash);
    writer.write(previewBlock);
    writer.write(bannerBlock);
    writer.write(exitBannerBlock);
    writer.write(logoBlock);
    writeSection(writer, itemSection, encodeItem, itemProgress);
    writeSection(writer, maskSection, encodeMask);
    writeSection(writer, soundSection, encodeEnterSound);
    writer.write(backImageBlock);
    writeSection(writer, musicSection, encodeItem);
    writer.write(textBytes);
    writer.write(resourceBytes);
    // The header follows the content because readers find the package from the end of the file.
    writer.write(encodeHeader(h));
    writer.write(QByteArray(kSignature, kSignatureSize));
    return true;
  } catch (const BuildFailure& failure) {
    if (error) *error = failure.reason;
    return false;
  }
}

// An empty result means failure, as even a package without content has a trailer.
QByteArray PackageBuilder::build(QString* error) const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!write(buffer, error)) return {};
  return bytes;
}

bool PackageBuilder::writeSaver(const QString& runtimePath, const QString& outPath, QString* error,
                                qint64 runtimeBytes) const {
  QFile runtime(runtimePath);
  if (!runtime.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot read the runtime %1: %2").arg(runtimePath, runtime.errorString());
    return false;
  }
  // Written beside its place and renamed over it once whole, so a failed
  // pack never leaves half a saver; like a copy, it is not forced to the
  // disk (a sync of a large saver took longer than packing it).
  QDir().mkpath(QFileInfo(outPath).absolutePath());  // "-o ~/Savers/Holiday.scr" on a first run
  // Sharing the target's folder keeps the rename within one file system. Until auto-remove is
  // switched off below, each early return deletes this file.
  QTemporaryFile out(outPath + QStringLiteral(".XXXXXX"));
  if (!out.open()) {
    if (error) *error = QStringLiteral("cannot write %1: %2").arg(outPath, out.errorString());
    return false;
  }
  // A count beyond the runtime's length is capped: for an 8000-byte runtime, 5000 copies 5000,
  // while 9000 or -1 copies 8000.
  qint64 left = runtimeBytes < 0 ? runtime.size() : std::min(runtimeBytes, runtime.size());
  while (left > 0) {
    const QByteArray piece = runtime.read(std::min(left, kCopyBlockSize));
    left -= piece.size();
    if (piece.isEmpty() || out.write(piece) != piece.size()) {
      if (error) *error = QStringLiteral("cannot copy the runtime into %1").arg(outPath);
      return false;
    }
  }
  // `out` now stands right behind the runtime copy, so the package is appended there.
  if (!write(out, error)) return false;
  // Buffered bytes may fail to reach the file only now, so this has to come before the rename
  // replaces an existing saver.
  if (!out.flush() || out.error() != QFileDevice::NoError) {
    if (error) *error = QStringLiteral("cannot write %1: %2").arg(outPath, out.errorString());
    return false;
  }
  out.close();
  std::error_code renamed;
  // Replaces an existing file at outPath, which QFile::rename would refuse to do; the error_code
  // overload reports failure without throwing.
  std::filesystem::rename(QFile::encodeName(out.fileName()).toStdString(), QFile::encodeName(outPath).toStdString(),
                          renamed);
  if (renamed) {
    if (error) *error = QStringLiteral("cannot write %1: %2").arg(outPath, QString::fromStdString(renamed.message()));
    return false;
  }
  out.setAutoRemove(false);  // it is the saver now
  // A program anyone may run (a temporary file starts private).
  QFile::setPermissions(outPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                     QFileDevice::ExeOther);
  return true;
}

}  // namespace package
