#include "update_store.h"

#include "picture_decoder.h"
#include "update_feed_parser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace feeds {

namespace {

// C0 and C1 controls and DEL.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Invisible format characters: bidirectional marks, embeddings, overrides and
// isolates, zero-width characters, the byte order mark (category Cf). They
// make a name read as another one.
bool isFormat(char32_t c) { return QChar::category(c) == QChar::Other_Format; }

constexpr int kMaxNameTries = 1000;

// The longest stored name, in characters, and in UTF-8 bytes so that a name
// with its retry prefix still fits a file system's 255-byte names.
constexpr qsizetype kMaxNameChars = 200;
constexpr qsizetype kMaxNameUtf8 = 240;
// A longer "extension" is part of the name, not a type.
constexpr qsizetype kMaxExtensionChars = 16;

bool fits(const QString& name) { return name.size() <= kMaxNameChars && name.toUtf8().size() <= kMaxNameUtf8; }

// `name` cut to fit, its extension kept: the stem loses whole characters
// (never half of a surrogate pair) from its end.
QString cutToFit(const QString& name) {
  if (fits(name)) return name;
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const bool keepsExtension = dot > 0 && name.size() - dot <= kMaxExtensionChars;
  const QString extension = keepsExtension ? name.mid(dot) : QString();
  QString stem = keepsExtension ? name.left(dot) : name;
  if (stem.size() > kMaxNameChars - extension.size()) stem.truncate(kMaxNameChars - extension.size());
  while (!stem.isEmpty() && !fits(stem + extension)) stem.chop(1);
  if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
  return stem.isEmpty() ? QStringLiteral("_") + extension : stem + extension;
}

}  // namespace

// A linear search that returns the first match, or -1 when the address is not in the list.
int KnownMedia::indexOf(const QString& url) const {
  for (int i = 0; i < urls.size(); ++i) {
    if (urls[i].compare(url, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

UpdateStore::UpdateStore(package::SettingsStore& store, QString saverName, QString folder, AddItem addItem,
                         Trace trace)
    : store_(store),
      saverName_(std::move(saverName)),
      folder_(std::move(folder)),
      addItem_(std::move(addItem)),
      trace_(std::move(trace)),
      index_(UpdateSlotIndex::read(store_, updatesKey())) {}

// An empty result means the platform names no data location; startUp then starts no worker.
// safeName keeps the saver's name to a single folder level.
QString UpdateStore::userMediaFolder(const QString& saverName) {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty()) return QString();
  return QDir(data).filePath(QStringLiteral("Vantorix/") + safeName(saverName));
}

QString UpdateStore::safeName(const QString& name) {
  static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
  QString safe;
  safe.reserve(name.size());
  // By code point, so that a format character beyond the first plane is
  // found too; a lone surrogate reads as U+FFFD.
  for (const char32_t c : name.toUcs4()) {
    if ((c < 0x80 && unsafe.contains(QChar(c))) || isControl(c) || isFormat(c)) {
      safe += QLatin1Char('_');
    } else {
      safe += QString::fromUcs4(&c, 1);
    }
  }
  if (safe.isEmpty() || QRegularExpression(QStringLiteral("^\\.+$")).match(safe).hasMatch()) return QStringLiteral("_");
  return cutToFit(safe);
}

std::optional<QString> UpdateStore::mediaFileName(const QString& url, QString* reason) {
  auto refuse = [reason](const QString& why) -> std::optional<QString> {
    if (reason) *reason = why;
    return std::nullopt;
  };
  const QString name = UpdateFeedParser::fileNameOf(url);
  if (name.isEmpty()) return refuse(QStringLiteral("no file name"));
  if (name == QLatin1String(".") || name == QLatin1String("..")) return refuse(QStringLiteral("a folder name"));
  for (const char32_t c : name.toUcs4()) {
    if (isControl(c)) return refuse(QStringLiteral("control characters in the name"));
    if (isFormat(c)) return refuse(QStringLiteral("invisible format characters in the name"));
  }
  // COM and LPT with a superscript digit one to three are reserved as well.
  static const QRegularExpression device(
      QStringLiteral("^(CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$|COM[1-9\\x{B9}\\x{B2}\\x{B3}]|LPT[1-9\\x{B9}\\x{B2}\\x{B3}])"
                     "(\\..*)?$"),
      QRegularExpression::CaseInsensitiveOption);
  if (device.match(name.trimmed()).hasMatch()) return refuse(QStringLiteral("a reserved device name"));
  static const QRegularExpression picture(QStringLiteral("\\.(jpe?g|png|gif|bmp|webp|heic|heif|avif|jxl)$"),
                                          QRegularExpression::CaseInsensitiveOption);
  if (!picture.match(name).hasMatch()) return refuse(QStringLiteral("not a picture's name"));
  return safeName(name);
}

bool UpdateStore::looksLikePicture(const QByteArray& head) {
  return slideshow::pictureKindForBytes(head).has_value();
}

QString UpdateStore::updatesKey() const { return package::saverKeyPath(saverName_) + QStringLiteral("\\Updates"); }

KnownMedia UpdateStore::knownMedia() const { return index_.knownMedia(); }

int UpdateStore::slotFor(const QString& url) const { return index_.slotFor(url); }

int UpdateStore::pruneGoneSlots() {
  const int dropped =
      index_.prune(store_, updatesKey(), [](const QString& path) { return QFileInfo(path).isFile(); });
  if (dropped > 0) flush();
  return dropped;
}

bool UpdateStore::flush() {
  QString error;
  if (store_.flush(&error)) return true;
  trace(QStringLiteral("Update settings not written: %1").arg(error));
  return false;
}

// Takes over the partial file: it is either moved to its final name or removed by refuse. Returns
// the full path, or an empty string when refused.
QString UpdateStore::OnDownloaded(const TUpdateCommand& command, const QString& partialPath) {
  auto refuse = [&](const QString& why) {
    QFile::remove(partialPath);
    trace(QStringLiteral("Update add %1 refused: %2").arg(command.Url, why));
    return QString();
  };
  QString reason;
  const std::optional<QString> name = mediaFileName(command.Url, &reason);
  if (!name) return refuse(reason);
  QFile partial(partialPath);
  if (!partial.open(QIODevice::ReadOnly)) return refuse(QStringLiteral("the download is missing"));
  const QByteArray head = partial.read(16);
  // Closed before the rename below, since Windows does not normally let an open file be renamed.
  partial.close();
  if (head.isEmpty()) return refuse(QStringLiteral("empty download"));
  if (!looksLikePicture(head)) return refuse(QStringLiteral("not a picture"));

  const QDir dir(folder_);
  QString fileName = *name;
  QString fullPath = dir.filePath(fileName);
  bool stored = false;
  // The first try is the plain name, then a number goes in front: "cat.jpg", "0cat.jpg",
  // "1cat.jpg" and so on up to 999.
  for (int k = -1; k < kMaxNameTries; ++k) {
    fileName = k < 0 ? *name : QString::number(k) + *name;
    fullPath = dir.filePath(fileName);
    if (QFileInfo::exists(fullPath)) continue;
    // If another file takes the name after the check above, the rename fails and the next number
    // is tried.
    stored = QFile::rename(partialPath, fullPath);  // never replaces a file
    if (stored) break;
  }
  if (!stored) return refuse(QStringLiteral("no free file name"));

  // suffix() leaves out the dot, so "0cat.jpg" is passed on as ".jpg".
  if (addItem_) addItem_(fullPath, QFileInfo(fileName).suffix().prepend(QLatin1Char('.')), command);
  writeSlot(slotFor(command.Url), command, fileName, fullPath);
  trace(QStringLiteral("Update add %1 applied: %2").arg(command.Url, fullPath));
  return fullPath;
}

void UpdateStore::writeSlot(int n, const TUpdateCommand& c, const QString& fileName, const QString& fullPath) {
  const QString key = updatesKey();
  const QString s = QString::number(n);
  auto text = [&](const char* name, const QString& value) { store_.setString(key, QLatin1String(name) + s, value); };
  auto flag = [&](const char* name, bool value) { store_.setInteger(key, QLatin1String(name) + s, value ? 1 : 0); };
  flag("active", true);
  text("url", c.Url);
  text("caption", c.Caption);
  text("labelposition", c.LabelPosition);
  text("fontcolor", c.FontColor);
  text("labelx", c.LabelX);
  text("labely", c.LabelY);
  text("labelbg", c.FontBg);
  flag("labeltransparent", c.Transparent);
  flag("labelantialiased", c.Antialiased);
  flag("labelshadow", c.Shadow);
  text("fontname", c.FontName);
  text("fontsize", c.FontSize);
  flag("fontitalic", c.Italic);
  flag("fontbold", c.Bold);
  text("imagesize", c.ImageSize);
  text("imagepos", c.Position);
  text("fname", fileName);
  text("fullfname", fullPath);
  index_.written(n, c.Url, fullPath);
}

void UpdateStore::OnDelete(const TUpdateCommand& command) {
  const int n = index_.find(command.Url);
  if (n < 0) {
    trace(QStringLiteral("Update delete %1 refused: not remembered").arg(command.Url));
    return;
  }
  store_.setInteger(updatesKey(), QStringLiteral("active%1").arg(n), 0);
  index_.deactivated(n);
  trace(QStringLiteral("Update delete %1 applied: slot %2 inactive").arg(command.Url).arg(n));
}

void UpdateStore::removePartialDownloads() const {
  // An empty path would make QDir mean the current directory, and matching files there would be
  // deleted.
  if (folder_.isEmpty()) return;
  QDir dir(folder_);
  // Lists only files directly in the folder. Hidden ones must be asked for, as QDir otherwise
  // leaves them out.
  for (const QString& name : dir.entryList({kPartialPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
    dir.remove(name);
  }
}

void UpdateStore::trace(const QString& line) const {
  if (trace_) trace_(line);
}

}  // namespace feeds
