/*
 * Turns a package back into a folder of loose files and a manifest, then packs that manifest again
 * in memory to see whether the same bytes come out. The reader fills a SaverPackage, and Unpacker
 * walks it, writes its data blocks as files and returns the JSON that names them. manifest.json is
 * saved only after that, and must be on disk before the check, which loads it from its path. A
 * failed write travels as an exception up to unpack and becomes its error text, while a mismatch
 * in the check is only a warning.
 */
#include "package_unpacker.h"

#include "command_line.h"

#include "extraction.h"
#include "manifest_loader.h"
#include "package_reader.h"
#include "windows1252.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

using namespace package;

namespace {

// Carries the reason from Unpacker's helpers straight to the catch in PackageUnpacker::unpack.
// Code that throws it has to run inside that try block, since nothing else here catches it.
class UnpackFailure {
 public:
  explicit UnpackFailure(QString reason) : reason(std::move(reason)) {}
  QString reason;
};

// Fields the builder computes; the manifest never carries them.
const QSet<QString> kComputed = {
    "PackageSize",      "FileSizeSlot",     "ItemCount",           "MusicCount",          "MaskCount",
    "ItemsSectionSize", "BackImagePackedSize", "BackImageSize",    "MasksSectionSize",    "PreviewSize",
    "MusicSectionSize", "StringsSectionSize", "BannerSize",        "FlashModuleSize",     "ExitBannerPackedSize",
    "ExitBannerSize",   "LogoSize",         "LogoPackedSize",      "EnterSoundsSectionSize", "EnterSoundCount",
    "BackImageExt",     "ExitBannerExt",    "LogoExt",             "DataOffset",          "DataSize",
    "PackedSize",       "Ext"};

// The cast matters where char is signed: byte 0xE9 gives 233, not -23. The bytes 0x73 0x74 become
// [115, 116].
QJsonArray codes(const QByteArray& bytes) {
  QJsonArray list;
  for (char c : bytes) list.append(static_cast<unsigned char>(c));
  return list;
}

// The fields that differ from a fresh record's; effect sets as their numbers.
template <class Record>
QJsonObject changedFields(std::span<const FieldSpec<Record>> fields, const Record& record) {
  // The defaults come from a default-constructed record, so changing an initial value in a record
  // type also changes which fields a manifest leaves out.
  const QJsonObject fresh = recordToJson(fields, Record{});
  QJsonObject all = recordToJson(fields, record);
  QJsonObject changed;
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (kComputed.contains(it.key()) || fresh.value(it.key()) == it.value()) continue;
    // An effect set is a run of byte codes, not readable text, so the string is turned back into
    // its bytes and listed as numbers.
    changed.insert(it.key(), it.key() == "Effects" ? QJsonValue(codes(toWindows1252(it.value().toString()))) : it.value());
  }
  return changed;
}

// A file name suffix the package's extension field can be rebuilt from.
QString safeSuffix(const QByteArray& ext) {
  // A path separator or a second dot fails the match, and the file then gets no suffix: ".jpg"
  // passes, ".tar.gz" gives an empty string.
  static const QRegularExpression plain(QStringLiteral("^\\.[A-Za-z0-9]{1,6}$"));
  const QString text = QString::fromLatin1(ext);
  return plain.match(text).hasMatch() ? text : QString();
}

// Hashes what the builder writes, positioned as if after the runtime part.
class HashingDevice : public QIODevice {
 public:
  QCryptographicHash hash{QCryptographicHash::Sha256};
  // QIODevice::seek() refuses a sequential device, and unpack has to seek this one before the
  // builder writes.
  bool isSequential() const override { return false; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  // Bytes are hashed in the order they arrive, whatever the position, so the digest can match the
  // package's only when the output is written straight from start to end.
  qint64 writeData(const char* data, qint64 size) override {
    hash.addData(QByteArrayView(data, size));
    return size;
  }
};

// Needs the target folder to exist already. A failure part way throws and leaves the files written
// so far in place.
class Unpacker {
 public:
  Unpacker(const SaverPackage& package, QString folder) : package_(package), dir_(std::move(folder)) {}

  QJsonObject run() {
    QJsonObject manifest;
    // A start above zero means that other bytes come before the package. For a package that starts
    // at 0 there is nothing to copy and the manifest has no "runtime" key.
    if (package_.packageStart() > 0) {
      copyRange(package_.filePath, 0, package_.packageStart(), "runtime");
      manifest.insert("runtime", "runtime");
    }
    manifest.insert("header", changedFields(headerFields(), package_.header));
    QJsonObject texts;
    for (int slot = 0; slot < kTextCount; ++slot) {
      const QByteArray& text = package_.texts[size_t(slot)];
      // Empty slots are skipped, so the slot number has to be the key: with only slots 0 and 17
      // filled, the object holds "0" and "17".
      if (text.isEmpty()) continue;
      texts.insert(QString::number(slot), slot == kEffectSetText ? QJsonValue(codes(text)) : fromWindows1252(text));
    }
    manifest.insert("texts", texts);
    single(manifest, "flashModule", package_.flashModuleBlock(), {});
    single(manifest, "preview", package_.previewBlock(), ".bmp");
    single(manifest, "banner", package_.bannerBlock(), ".bmp");
    // For these three the extension survives only in the file's suffix, because kComputed keeps
    // the Ext fields out of the manifest.
    single(manifest, "exitBanner", package_.exitBannerBlock(), package_.header.ExitBannerExt);
    single(manifest, "logo", package_.logoBlock(), package_.header.LogoExt);
    single(manifest, "backImage", package_.backImageBlock(), package_.header.BackImageExt);

    QJsonArray items, music, masks, sounds;
    for (size_t i = 0; i < package_.items.size(); ++i) {
      items.append(entry(itemFields(), package_.items[i], package_.itemBlock(int(i)), "item", i, package_.items[i].Ext));
    }
    for (size_t i = 0; i < package_.music.size(); ++i) {
      music.append(entry(itemFields(), package_.music[i], package_.musicBlock(int(i)), "music", i, package_.music[i].Ext));
    }
    for (size_t i = 0; i < package_.masks.size(); ++i) {
      masks.append(entry(maskFields(), package_.masks[i], package_.maskBlock(int(i)), "mask", i, {}));
    }
    for (size_t i = 0; i < package_.enterSounds.size(); ++i) {
      sounds.append(entry(enterSoundFields(), package_.enterSounds[i], package_.enterSoundBlock(int(i)), "sound", i,
                          package_.enterSounds[i].Ext));
    }
    manifest.insert("items", items);
    manifest.insert("music", music);
    manifest.insert("masks", masks);
    manifest.insert("enterSounds", sounds);

    QJsonArray resources;
    const auto& entries = package_.resources.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      const QString file = QStringLiteral("resource%1").arg(i);
      // Directory offsets count from the first data byte, not from the start of the file: a first
      // byte at 5000 and an offset of 120 read from 5120.
      DataBlock block{package_.resources.firstBytePosition() + entries[i].Offset, entries[i].Size, 0};
      writeBlock(block, file);
      // The number in the file name keeps two entries with the same Name apart.
      resources.append(QJsonObject{{"Name", fromWindows1252(entries[i].Name)}, {"file", file}});
    }
    manifest.insert("resources", resources);
    return manifest;
  }

 private:
  template <class Record>
  QJsonObject entry(std::span<const FieldSpec<Record>> fields, const Record& record, const DataBlock& block,
                    const char* kind, size_t index, const QByteArray& ext) {
    QJsonObject object = changedFields(fields, record);
    const QString file = QStringLiteral("%1%2%3").arg(QLatin1String(kind)).arg(index).arg(safeSuffix(ext));
    writeBlock(block, file);
    object.insert("file", file);
    // A missing key stands for a block stored as is.
    if (block.compressed()) object.insert("compress", true);
    return object;
  }

  void single(QJsonObject& manifest, const char* key, const DataBlock& block, const QByteArray& ext) {
    // One positive size is enough for the part to count as present; when both are zero or less it
    // gets neither a file nor a key.
    if (block.size <= 0 && block.packedSize <= 0) return;
    const QString file = QLatin1String(key) + safeSuffix(ext);
    writeBlock(block, file);
    manifest.insert(QLatin1String(key), file);
  }

  void writeBlock(const DataBlock& block, const QString& file) {
    const auto bytes = readBlock(package_, block);
    if (!bytes) throw UnpackFailure(QStringLiteral("the data of %1 are damaged").arg(file));
    save(file, *bytes);
  }

  void copyRange(const QString& source, qint64 from, qint64 size, const QString& file) {
    QFile in(source);
    QSaveFile out(dir_.filePath(file));
    if (!in.open(QIODevice::ReadOnly) || !in.seek(from) || !out.open(QIODevice::WriteOnly)) {
      throw UnpackFailure(QStringLiteral("cannot copy the runtime part to %1").arg(dir_.filePath(file)));
    }
    // The minimum stops the last read at the end of the range, so the copy does not run on into
    // the package. An empty piece means a read error or a file that is too short, and without the
    // throw the loop would never end.
    for (qint64 left = size; left > 0;) {
      const QByteArray piece = in.read(std::min(left, kCopyBlockSize));
      if (piece.isEmpty() || out.write(piece) != piece.size()) throw UnpackFailure(QStringLiteral("cannot copy the runtime part"));
      left -= piece.size();
    }
    if (!out.commit()) throw UnpackFailure(QStringLiteral("cannot write %1").arg(dir_.filePath(file)));
    // Done after commit, when the file exists under its final name; the permissions it already has
    // are kept.
    QFile::setPermissions(dir_.filePath(file), QFile::permissions(dir_.filePath(file)) | QFileDevice::ExeOwner);
  }

  void save(const QString& file, const QByteArray& bytes) {
    QSaveFile out(dir_.filePath(file));
    // A QSaveFile that is not committed leaves an earlier file of the same name untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
      throw UnpackFailure(QStringLiteral("cannot write %1: %2").arg(dir_.filePath(file), out.errorString()));
    }
  }

  const SaverPackage& package_;
  QDir dir_;
};

// Covers PackageSize bytes from the package's start, so neither the runtime part nor anything
// after the package counts. A read failure returns an empty array, which cannot equal a 32-byte
// SHA-256 and so shows up as a mismatch.
QByteArray packageHash(const SaverPackage& package) {
  QFile file(package.filePath);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!file.open(QIODevice::ReadOnly) || !file.seek(package.packageStart())) return {};
  for (qint64 left = package.header.PackageSize; left > 0;) {
    const QByteArray piece = file.read(std::min(left, kCopyBlockSize));
    if (piece.isEmpty()) return {};
    hash.addData(piece);
    left -= piece.size();
  }
  return hash.result();
}

}  // namespace

// `error` must not be null, as it is written through unchecked. The result is true even when the
// round trip gave a warning.
bool PackageUnpacker::unpack(const QString& saverPath, const QString& folder, QTextStream& err, QString* error) {
  const auto package = PackageReader::read(saverPath, ReadScope::Everything, error);
  if (!package) {
    *error = QStringLiteral("%1: %2").arg(saverPath, *error);
    return false;
  }
  if (!QDir().mkpath(folder)) {
    *error = QStringLiteral("cannot make the folder %1").arg(folder);
    return false;
  }
  const QString manifestPath = QDir(folder).filePath("manifest.json");
  try {
    const QJsonObject manifest = Unpacker(*package, folder).run();
    QSaveFile out(manifestPath);
    const QByteArray text = QJsonDocument(manifest).toJson(QJsonDocument::Indented);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
      throw UnpackFailure(QStringLiteral("cannot write %1").arg(manifestPath));
    }
  } catch (const UnpackFailure& failure) {
    *error = failure.reason;
    return false;
  }

  // The round trip, in memory: the manifest packed again hashes as the package.
  QString reason;
  const auto builder = ManifestLoader::load(manifestPath, &reason);
  HashingDevice device;
  device.open(QIODevice::WriteOnly);
  // With a runtime part of 700000 bytes the builder starts at position 700000, so a position it
  // takes from the device equals the one in the saver.
  device.seek(package->packageStart());
  // The order matters: the builder is used only if it loaded, and the digest is read only after
  // the write has finished.
  if (!builder || !builder->write(device, &reason) || device.hash.result() != packageHash(*package)) {
    err << "saverkit: warning: packing " << manifestPath
        << " again gives the same content but not the same bytes (the package was made by another packer"
        << (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason) << ")\n";
    err.flush();
  }
  return true;
}

int runUnpackCommand(const QStringList& arguments, QTextStream& err) {
  // Has to come first, because the two arguments are indexed below.
  if (const QString wrong = leftoverError(arguments, 2, QStringLiteral("SAVER or DIR")); !wrong.isEmpty()) {
    return argumentError(err, QStringLiteral("unpack"), wrong);
  }
  QString error;
  if (!PackageUnpacker::unpack(arguments[0], arguments[1], err, &error)) return commandFailure(err, error);
  return 0;
}
