/*
 * Turns a JSON manifest into a PackageBuilder, refusing unknown keys and fields the builder
 * computes itself. ManifestLoader::load parses the file and passes the object and the manifest's
 * folder to fromJson, which runs a Loader over it. Loader's helpers throw a ManifestError at the
 * first problem, and fromJson turns that into an error text and an empty optional, so the helpers
 * need no error returns. Block files are noted by path once they are known to exist, while
 * resource files are read at once. The names of given header, text and item fields are collected
 * in ManifestExtras for later range checks.
 */
#include "manifest_loader.h"

#include "byte_codec.h"
#include "windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

using namespace package;

namespace {

// Carries a reason from Loader::fail() up to fromJson(). It has no standard exception base, so a
// handler for std::exception would not stop it on the way.
class ManifestError {
 public:
  explicit ManifestError(QString reason) : reason(std::move(reason)) {}
  QString reason;
};

// Fields the builder computes from the content; a manifest may not set them.
const QSet<QString> kComputedHeaderFields = {
    "PackageSize",        "FileSizeSlot",      "ItemCount",          "MusicCount",
    "MaskCount",          "ItemsSectionSize",  "BackImagePackedSize", "BackImageSize",
    "MasksSectionSize",   "PreviewSize",       "MusicSectionSize",   "StringsSectionSize",
    "BannerSize",         "FlashModuleSize",   "ExitBannerPackedSize", "ExitBannerSize",
    "LogoSize",           "LogoPackedSize",    "EnterSoundsSectionSize", "EnterSoundCount",
    "BackImageExt",       "ExitBannerExt",     "LogoExt"};
// For items, music and enter sounds, Ext comes from the name in "file"; giving it by hand is
// refused like the sizes and offsets.
const QSet<QString> kComputedRecordFields = {"DataOffset", "DataSize", "PackedSize", "Ext"};

class Loader {
 public:
  explicit Loader(QString baseFolder) : base_(std::move(baseFolder)) {}

  // Fills `extras` while it goes, so after a failure the caller's object may hold part of the
  // manifest's names.
  PackageBuilder load(const QJsonObject& manifest, ManifestExtras& extras) {
    static const QSet<QString> known = {"header",     "texts",  "items", "masks",     "enterSounds",
                                        "music",      "resources", "preview", "banner", "exitBanner",
                                        "logo",       "backImage", "flashModule", "runtime"};
    for (const QString& key : manifest.keys()) {
      if (!known.contains(key)) fail(QStringLiteral("unknown manifest key \"%1\"").arg(key));
    }
    PackageBuilder builder;
    loadHeader(manifest.value("header"), builder.header);
    // PackageChecks::rangeError looks fields up by these exact spellings, such as
    // "header.DefaultSeconds"; a field whose name is not recorded goes unjudged.
    for (const QString& key : manifest.value("header").toObject().keys()) extras.givenFields << "header." + key;
    loadTexts(manifest.value("texts"), builder.texts);
    for (const QString& key : manifest.value("texts").toObject().keys()) extras.givenFields << "texts." + key;
    builder.flashModule = plainFile(manifest, "flashModule");
    builder.preview = plainFile(manifest, "preview");
    builder.banner = plainFile(manifest, "banner");
    builder.exitBanner = pictureFile(manifest, "exitBanner", builder.header.ExitBannerExt);
    builder.logo = pictureFile(manifest, "logo", builder.header.LogoExt);
    builder.backImage = pictureFile(manifest, "backImage", builder.header.BackImageExt);
    for (const QJsonObject& entry : objects(manifest.value("items"), "items")) {
      // Must be built before the push_back: the size is then the index of the entry being read, so
      // the first one gives "items[0]." as rangeError spells it.
      const QString at = QStringLiteral("items[%1].").arg(builder.items.size());
      for (const QString& key : entry.keys()) extras.givenFields << at + key;
      builder.items.push_back(itemEntry(entry, "items"));
    }
    for (const QJsonObject& entry : objects(manifest.value("music"), "music")) {
      builder.music.push_back(itemEntry(entry, "music"));
    }
    for (const QJsonObject& entry : objects(manifest.value("masks"), "masks")) {
      PackageBuilder::Mask mask;
      // Masks take no Ext from their file name, unlike items and enter sounds.
      takeRecordFields(maskFields(), entry, mask.record, "masks");
      mask.data = dataOf(entry, "masks");
      builder.masks.push_back(mask);
    }
    for (const QJsonObject& entry : objects(manifest.value("enterSounds"), "enterSounds")) {
      PackageBuilder::EnterSound sound;
      takeRecordFields(enterSoundFields(), entry, sound.record, "enterSounds");
      sound.data = dataOf(entry, "enterSounds");
      // Enter sounds keep up to 7 bytes of extension, dot included, where items and pictures keep
      // 5.
      sound.record.Ext = extensionOf(entry.value("file").toString(), 7);
      builder.enterSounds.push_back(sound);
    }
    loadResources(manifest.value("resources"), builder.resources);
    if (manifest.contains("runtime")) {
      const QString file = manifest.value("runtime").toString();
      if (file.isEmpty()) fail(QStringLiteral("\"runtime\" must be a file name"));
      extras.runtime = existingFile(file);
    }
    return builder;
  }

 private:
  // Being noreturn, it lets callers end a branch with fail() and go on as if the value were good,
  // without a return of their own.
  [[noreturn]] static void fail(const QString& reason) { throw ManifestError(reason); }

  // QDir::filePath leaves an absolute name as it is; a relative one is joined to the base folder.
  QString path(const QString& file) const { return QDir(base_).filePath(file); }

  // The file's extension with its dot, as the record keeps it (cut to the field).
  static QByteArray extensionOf(const QString& file, int capacity) {
    // suffix() gives what follows the last dot: "photo.jpeg" yields ".jpeg", which just fills 5
    // bytes, and "a.tar.gz" yields ".gz".
    const QString suffix = QFileInfo(file).suffix();
    if (suffix.isEmpty()) return {};
    return toWindows1252(QStringLiteral(".") + suffix).left(capacity);
  }

  void loadHeader(const QJsonValue& value, PackageHeader& header) {
    // A missing "header" leaves the builder's own defaults in place. A JSON null is not undefined
    // and fails the object test below.
    if (value.isUndefined()) return;
    if (!value.isObject()) fail(QStringLiteral("\"header\" must be an object"));
    const QJsonObject object = value.toObject();
    for (const QString& key : object.keys()) {
      // Tested before the field table, so a computed field gets a message that says why it is
      // refused, whether or not the table knows its name.
      if (kComputedHeaderFields.contains(key)) fail(QStringLiteral("header.%1 is computed by the builder").arg(key));
      if (!isRecordField(headerFields(), key)) fail(QStringLiteral("unknown header field \"%1\"").arg(key));
    }
    QString error;
    if (!recordFieldsFromJson(headerFields(), object, header, &error)) fail(QStringLiteral("header.") + error);
  }

  // Texts by slot; the effect set (slot 17) may also be a list of effect numbers.
  void loadTexts(const QJsonValue& value, TSCVarSizeInfo& texts) {
    if (value.isUndefined()) return;
    if (!value.isObject()) fail(QStringLiteral("\"texts\" must be an object of slot numbers"));
    const QJsonObject object = value.toObject();
    for (const QString& key : object.keys()) {
      bool ok = false;
      // JSON object keys are strings, so the slot number has to be parsed from the key; "17" sets
      // texts[17], while "x" or "20" is refused.
      const int slot = key.toInt(&ok);
      if (!ok || slot < 0 || slot >= kTextCount) fail(QStringLiteral("texts: \"%1\" is not a slot from 0 to 19").arg(key));
      texts[static_cast<size_t>(slot)] = textBytes(object.value(key), QStringLiteral("texts.") + key);
    }
  }

  // A string is encoded as Windows-1252, and a list gives one byte per number, so [3, 65] becomes
  // the bytes 0x03 0x41. The list form can express control codes without escapes.
  static QByteArray textBytes(const QJsonValue& value, const QString& where) {
    if (value.isString()) return toWindows1252(value.toString());
    if (value.isArray()) {
      QByteArray codes;
      for (const QJsonValue& code : value.toArray()) {
        // toInt(-1) returns -1 for a fraction such as 2.5 as well as for a value that is not a
        // number, so the range test refuses both.
        const int number = code.toInt(-1);
        if (!code.isDouble() || number < 0 || number > 255) fail(where + QStringLiteral(": codes run from 0 to 255"));
        codes.append(static_cast<char>(number));
      }
      return codes;
    }
    fail(where + QStringLiteral(" must be a string or a list of character codes"));
  }

  // A missing key counts as an empty list, which lets load() loop over optional sections without
  // testing for them first.
  static QList<QJsonObject> objects(const QJsonValue& value, const char* where) {
    QList<QJsonObject> list;
    if (value.isUndefined()) return list;
    if (!value.isArray()) fail(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(where)));
    for (const QJsonValue& entry : value.toArray()) {
      if (!entry.isObject()) fail(QStringLiteral("every entry of \"%1\" must be an object").arg(QLatin1String(where)));
      list.append(entry.toObject());
    }
    return list;
  }

  // Checks an entry's keys against its field table before filling the record. `entry` is a copy
  // because a list of Effects is rewritten in it.
  template <class Record>
  static void takeRecordFields(std::span<const FieldSpec<Record>> fields, QJsonObject entry, Record& record,
                               const char* where) {
    const QString list = QLatin1String(where);
    for (const QString& key : entry.keys()) {
      // These two describe the data block, not the record; dataOf() reads and checks them.
      if (key == "file" || key == "compress") continue;
      if (kComputedRecordFields.contains(key)) fail(QStringLiteral("%1: %2 is computed by the builder").arg(list, key));
      if (!isRecordField(fields, key)) fail(QStringLiteral("%1: unknown field \"%2\"").arg(list, key));
    }
    // Effects given as numbers are turned into the equivalent string first, so both spellings
    // reach recordFieldsFromJson in the same form.
    if (entry.value("Effects").isArray()) {
      entry.insert("Effects", fromWindows1252(textBytes(entry.value("Effects"), list + QStringLiteral(".Effects"))));
    }
    QString error;
    if (!recordFieldsFromJson(fields, entry, record, &error)) fail(list + QStringLiteral(": ") + error);
  }

  // Notes where an entry's data lies without opening the file; a missing file still fails here,
  // before packing starts.
  BlockSource dataOf(const QJsonObject& entry, const char* where) const {
    const QJsonValue file = entry.value("file");
    if (!file.isString() || file.toString().isEmpty()) {
      fail(QStringLiteral("%1: every entry needs a \"file\"").arg(QLatin1String(where)));
    }
    const QJsonValue compress = entry.value("compress");
    // Numbers and strings are refused rather than read as false, which toBool(false) below would
    // do silently. A missing "compress" means false.
    if (!compress.isUndefined() && !compress.isBool()) {
      fail(QStringLiteral("%1: \"compress\" must be true or false").arg(QLatin1String(where)));
    }
    BlockSource source;
    source.file = existingFile(file.toString());
    source.compress = compress.toBool(false);
    return source;
  }

  // Serves both "items" and "music", which share one record type; `where` makes the messages name
  // the right list.
  PackageBuilder::Item itemEntry(const QJsonObject& entry, const char* where) const {
    PackageBuilder::Item item;
    takeRecordFields(itemFields(), entry, item.record, where);
    item.data = dataOf(entry, where);
    item.record.Ext = extensionOf(entry.value("file").toString(), 5);
    return item;
  }

  QString existingFile(const QString& file) const {
    const QString full = path(file);
    // isFile() is false for a folder too. The message repeats the name as the manifest wrote it,
    // not the joined path.
    if (!QFileInfo(full).isFile()) fail(QStringLiteral("%1: no such file").arg(file));
    return full;
  }

  // A missing key gives an empty BlockSource, which PackageChecks and pictureFile() treat as "no
  // such block".
  BlockSource plainFile(const QJsonObject& manifest, const char* key) const {
    const QJsonValue value = manifest.value(QLatin1String(key));
    if (value.isUndefined()) return {};
    if (!value.isString()) fail(QStringLiteral("\"%1\" must be a file name").arg(QLatin1String(key)));
    BlockSource source;
    source.file = existingFile(value.toString());
    return source;
  }

  // Like plainFile(), but marks the block for compression and stores its extension in the header
  // field passed as `ext`. Without a file, `ext` keeps its value.
  BlockSource pictureFile(const QJsonObject& manifest, const char* key, QByteArray& ext) const {
    BlockSource source = plainFile(manifest, key);
    if (!source.file.isEmpty()) {
      source.compress = true;
      ext = extensionOf(source.file, 5);
    }
    return source;
  }

  // QJsonObject returns its keys sorted, so the object form loses the order written in the
  // manifest; the list form keeps it and may also repeat a name.
  void loadResources(const QJsonValue& value, std::vector<PackageBuilder::Resource>& resources) const {
    if (value.isUndefined()) return;
    if (value.isArray()) {
      for (const QJsonObject& entry : objects(value, "resources")) {
        QJsonObject source = entry;
        // take() removes "Name" from the copy, because resource() insists that exactly one key is
        // left.
        const QString name = source.take("Name").toString();
        if (name.isEmpty()) fail(QStringLiteral("resources: every entry of the list needs a \"Name\""));
        resources.push_back(resource(name, source));
      }
      return;
    }
    if (!value.isObject()) fail(QStringLiteral("\"resources\" must be an object of names or a list"));
    const QJsonObject object = value.toObject();
    // A value that is not an object becomes an empty one here and is then refused by the size test
    // in resource().
    for (const QString& name : object.keys()) resources.push_back(resource(name, object.value(name).toObject()));
  }

  // Builds the bytes at once from a file, a number or a text.
  PackageBuilder::Resource resource(const QString& name, const QJsonObject& source) const {
    PackageBuilder::Resource resource;
    resource.name = toWindows1252(name);
    if (source.size() != 1) fail(QStringLiteral("resources.%1: give exactly one of file, int32, text").arg(name));
    if (source.contains("file")) {
      QFile file(existingFile(source.value("file").toString()));
      if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("resources.%1: cannot read its file").arg(name));
      resource.bytes = file.readAll();
    } else if (source.contains("int32")) {
      const QJsonValue number = source.value("int32");
      // A fraction differs from its truncated value and is refused: 2.5 against 2. A whole number
      // must still fit, so 2147483648 is one too many.
      const double d = number.toDouble(0.5);
      if (!number.isDouble() || d != static_cast<double>(static_cast<int64_t>(d)) || d < -2147483648.0 ||
          d > 2147483647.0) {
        fail(QStringLiteral("resources.%1: int32 must be a whole 32-bit number").arg(name));
      }
      resource.bytes = int32Bytes(static_cast<int32_t>(d));
    } else if (source.contains("text")) {
      if (!source.value("text").isString()) fail(QStringLiteral("resources.%1: text must be a string").arg(name));
      resource.bytes = toWindows1252(source.value("text").toString());
    } else {
      // Reached when the single key is none of the three known ones.
      fail(QStringLiteral("resources.%1: give exactly one of file, int32, text").arg(name));
    }
    return resource;
  }

  QString base_;
};

}  // namespace

// Without `extras` from the caller, a local object takes the names, so Loader can write to a
// reference in either case. Exceptions other than ManifestError pass through.
std::optional<PackageBuilder> ManifestLoader::fromJson(const QJsonObject& manifest, const QString& baseFolder,
                                                       QString* error, ManifestExtras* extras) {
  ManifestExtras unused;
  try {
    return Loader(baseFolder).load(manifest, extras ? *extras : unused);
  } catch (const ManifestError& failure) {
    if (error) *error = failure.reason;
    return std::nullopt;
  }
}

std::optional<PackageBuilder> ManifestLoader::load(const QString& manifestPath, QString* error, ManifestExtras* extras) {
  QFile file(manifestPath);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot read %1: %2").arg(manifestPath, file.errorString());
    return std::nullopt;
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
  // Covers text that does not parse as well as valid JSON whose top level is a list.
  if (document.isNull() || !document.isObject()) {
    if (error) {
      *error = QStringLiteral("%1 is not a JSON object: %2").arg(manifestPath, parseError.errorString());
    }
    return std::nullopt;
  }
  // The manifest's own absolute folder is the base, so its relative paths do not depend on the
  // directory saverkit is started from.
  return fromJson(document.object(), QFileInfo(manifestPath).absolutePath(), error, extras);
}
