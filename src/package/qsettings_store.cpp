#include "qsettings_store.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

namespace package {
namespace {

// INI values are plain text, so the tag keeps the type: the integer 5 is stored as int:5 and the
// string 5 as str:5.
const QString kIntegerTag = QStringLiteral("int:");
const QString kStringTag = QStringLiteral("str:");

// In the file, '/' would split a name into groups: escape it (and the
// escape character, and '\\', which QSettings also reads as a separator).
QString escapeSegment(const QString& segment) {
  QString out;
  out.reserve(segment.size());
  for (QChar ch : segment) {
    // Escaping the percent sign keeps the mapping reversible: a name that really contains %2F
    // becomes %252F and does not come back as a slash.
    if (ch == QLatin1Char('%')) {
      out += QLatin1String("%25");
    } else if (ch == QLatin1Char('/')) {
      out += QLatin1String("%2F");
    } else if (ch == QLatin1Char('\\')) {
      out += QLatin1String("%5C");
    } else {
      out += ch;
    }
  }
  return out;
}

// Reverses escapeSegment in one pass, so its output is not decoded again: %252F gives %2F, not a
// slash. A percent sign that starts no known code is copied unchanged.
QString unescapeSegment(const QString& segment) {
  QString out;
  out.reserve(segment.size());
  for (qsizetype i = 0; i < segment.size(); ++i) {
    const QStringView code = QStringView(segment).mid(i, 3);
    if (code == QLatin1String("%25")) {
      out += QLatin1Char('%');
    } else if (code.compare(QLatin1String("%2F"), Qt::CaseInsensitive) == 0) {
      out += QLatin1Char('/');
    } else if (code.compare(QLatin1String("%5C"), Qt::CaseInsensitive) == 0) {
      out += QLatin1Char('\\');
    } else {
      out += segment.at(i);
      continue;
    }
    // Together with the loop's own step this skips the three characters of the code.
    i += 2;
  }
  return out;
}

// Text without a known tag, or an integer that does not parse or overflows 32 bits, gives a
// default SettingsValue.
SettingsValue decodeTagged(const QVariant& stored) {
  QString text;
  if (stored.typeId() == QMetaType::QString) {
    text = stored.toString();
  } else if (stored.typeId() == QMetaType::QStringList) {
    // An unquoted comma in a hand-edited line makes QSettings read a list.
    text = stored.toStringList().join(QLatin1Char(','));
  } else {
    return {};
  }
  // Only the first tag is removed, so the stored text str:int:5 reads back as the string int:5.
  if (text.startsWith(kStringTag)) return SettingsValue::fromString(text.mid(kStringTag.size()));
  if (text.startsWith(kIntegerTag)) {
    bool ok = false;
    const int32_t number = text.mid(kIntegerTag.size()).toInt(&ok, 10);
    if (ok) return SettingsValue::fromInteger(number);
  }
  return {};
}

SettingsValue decodeNative(const QVariant& stored) {
  switch (stored.typeId()) {
    case QMetaType::Int:
      return SettingsValue::fromInteger(stored.toInt());
    case QMetaType::UInt:  // a DWORD above 0x7FFFFFFF keeps its bits
      // For example, 4294967295 becomes -1.
      return SettingsValue::fromInteger(static_cast<int32_t>(stored.toUInt()));
    case QMetaType::QString:
      return SettingsValue::fromString(stored.toString());
    default:
      return {};
  }
}

}  // namespace

QSettingsStore::QSettingsStore(Backend backend, const QString& location) : backend_(backend), location_(location) {
  // Leaves settings_ null, which the other methods test before using it; flush then reports that
  // there is no folder.
  if (location.isEmpty()) return;
  // Opening a FIFO or a device blocks for ever (or reads endless bytes), and
  // a folder can hold no settings: only a regular file, or a link to one, is
  // opened. Without it the store reads nothing and refuses to save.
  const QFileInfo info(location);
  if (backend == Backend::TaggedFile && info.exists() && !info.isFile()) {
    notAFile_ = true;
    return;
  }
  const auto format = backend == Backend::Registry ? QSettings::NativeFormat : QSettings::IniFormat;
  settings_ = std::make_unique<QSettings>(location, format);
}

// Destroying QSettings also writes pending changes, but only flush can report a failure to the
// caller.
QSettingsStore::~QSettingsStore() = default;

// Gives the path with a slash between segments, or nullopt if the registry backend meets a slash
// inside one, which QSettings would take as a further level. In the file, segments A/B and C
// become A%2FB/C.
std::optional<QString> QSettingsStore::groupPath(const QString& key) const {
  QStringList segments = splitKeyPath(key);
  for (QString& segment : segments) {
    if (backend_ == Backend::Registry) {
      if (segment.contains(QLatin1Char('/'))) return std::nullopt;
    } else {
      segment = escapeSegment(segment);
    }
  }
  return segments.join(QLatin1Char('/'));
}

// An empty name, or a registry name containing a separator, has no path, so reads find nothing and
// writes are refused.
std::optional<QString> QSettingsStore::valuePath(const QString& key, const QString& name) const {
  if (name.isEmpty()) return std::nullopt;
  if (backend_ == Backend::Registry && (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))) {
    return std::nullopt;
  }
  const std::optional<QString> group = groupPath(key);
  if (!group) return std::nullopt;
  const QString leaf = backend_ == Backend::Registry ? name : escapeSegment(name);
  // At the root the leaf stands alone, without a leading slash.
  return group->isEmpty() ? leaf : *group + QLatin1Char('/') + leaf;
}

void QSettingsStore::refuse(const QString& key, const QString& name) {
  // Only the first refusal since the last report is kept, so flush names the setting that failed
  // first.
  if (refused_.isEmpty()) {
    refused_ = QStringLiteral("the setting \"%1\" of \"%2\" can not be stored under that name").arg(name, key);
  }
}

// A key counts as existing only if it holds a value or a subkey, as QSettings does not list empty
// groups. The root exists whenever the store is open.
bool QSettingsStore::keyExists(const QString& key) const {
  if (!settings_) return false;
  const std::optional<QString> group = groupPath(key);
  if (!group) return false;
  if (group->isEmpty()) return true;
  settings_->beginGroup(*group);
  const bool exists = !settings_->childKeys().isEmpty() || !settings_->childGroups().isEmpty();
  // The group must be closed again because the other methods pass full paths to the same QSettings
  // object.
  settings_->endGroup();
  return exists;
}

std::optional<SettingsValue> QSettingsStore::value(const QString& key, const QString& name) const {
  if (!settings_) return std::nullopt;
  const std::optional<QString> path = valuePath(key, name);
  // The contains test separates a missing setting, which gives nullopt, from one with an
  // unsupported form, which gives a default value.
  if (!path || !settings_->contains(*path)) return std::nullopt;
  const QVariant stored = settings_->value(*path);
  return backend_ == Backend::Registry ? decodeNative(stored) : decodeTagged(stored);
}

void QSettingsStore::setInteger(const QString& key, const QString& name, int32_t value) {
  const std::optional<QString> path = valuePath(key, name);
  // A refused write leaves dirty_ alone, since nothing reached QSettings.
  if (!path) return refuse(key, name);
  if (!settings_) return;
  dirty_ = true;
  if (backend_ == Backend::Registry) {
    settings_->setValue(*path, QVariant(int(value)));
  } else {
    settings_->setValue(*path, kIntegerTag + QString::number(value));
  }
}

void QSettingsStore::setString(const QString& key, const QString& name, const QString& value) {
  const std::optional<QString> path = valuePath(key, name);
  if (!path) return refuse(key, name);
  if (!settings_) return;
  dirty_ = true;
  settings_->setValue(*path, backend_ == Backend::Registry ? value : kStringTag + value);
}

void QSettingsStore::deleteValue(const QString& key, const QString& name) {
  const std::optional<QString> path = valuePath(key, name);
  // A name that cannot be stored cannot be present either, so this is no error and records no
  // refusal.
  if (!settings_ || !path) return;
  dirty_ = true;
  settings_->remove(*path);
}

QStringList QSettingsStore::subkeys(const QString& key) const {
  if (!settings_) return {};
  const std::optional<QString> group = groupPath(key);
  if (!group) return {};
  settings_->beginGroup(*group);
  QStringList children = settings_->childGroups();
  settings_->endGroup();
  if (backend_ == Backend::TaggedFile) {
    // Undoes the escaping so that the names can be passed back as key segments.
    for (QString& child : children) child = unescapeSegment(child);
  }
  return children;
}

namespace {

// What tells whether a settings file was rewritten.
struct FileStamp {
  bool exists = false;
  QDateTime modified;
  qint64 size = 0;
  // Compares all three members, so a rewrite of equal length still shows through its modification
  // time.
  bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path) {
  const QFileInfo info(path);
  return {info.exists(), info.lastModified(), info.size()};
}

QString notARegularFile(const QString& path) { return QStringLiteral("\"%1\" is not a regular file").arg(path); }

// Why a settings file could not be written, as far as its path tells: the
// nearest folder on the way that exists is no folder or cannot be written
// (a new file and the folders above it are made there; a rewrite goes
// through a new file beside the old one), or the file itself is read-only.
// Empty when the path explains nothing.
QString whyNotWritable(const QString& path) {
  const QFileInfo file(path);
  if (file.exists() && !file.isFile()) return notARegularFile(path);
  for (QFileInfo folder(file.absolutePath());; folder = QFileInfo(folder.absolutePath())) {
    if (folder.exists()) {
      if (!folder.isDir()) return QStringLiteral("\"%1\" is not a folder").arg(folder.absoluteFilePath());
      if (!folder.isWritable()) {
        return QStringLiteral("the folder \"%1\" cannot be written").arg(folder.absoluteFilePath());
      }
      break;
    }
    if (folder.isRoot() || folder.absolutePath() == folder.absoluteFilePath()) break;
  }
  if (file.exists() && !file.isWritable()) return QStringLiteral("\"%1\" cannot be written").arg(path);
  return {};
}

}  // namespace

bool QSettingsStore::flush(QString* error) {
  auto fail = [error](const QString& reason) {
    if (error) *error = reason;
    return false;
  };
  if (notAFile_) return fail(notARegularFile(location_));
  if (!settings_) return fail(QStringLiteral("there is no folder for the user's settings"));
  const bool file = backend_ == Backend::TaggedFile;
  const FileStamp before = file ? stampOf(location_) : FileStamp{};

  settings_->sync();
  const bool wrote = dirty_;
  dirty_ = false;
  if (!refused_.isEmpty()) {
    const QString reason = refused_;
    refused_.clear();  // reported once; the other writes went out above
    return fail(reason);
  }
  // One line that says what is in the way, where the path tells it.
  const auto failWrite = [&](const QString& fallback) {
    const QString why = file ? whyNotWritable(location_) : QString();
    return fail(why.isEmpty() ? fallback.arg(location_) : why);
  };
  switch (settings_->status()) {
    case QSettings::NoError:
      return true;
    case QSettings::AccessError:
      return failWrite(QStringLiteral("access to \"%1\" was denied"));
    case QSettings::FormatError:
      // QSettings keeps the first error it met, so a file that was damaged
      // when read hides whether this write went out. It did if the file changed.
      if (!wrote || (file && stampOf(location_) != before && stampOf(location_).exists)) return true;
      return failWrite(QStringLiteral("\"%1\" could not be written"));
  }
  return true;
}

// An empty result means the platform offers no folder; the store built from it reads nothing and
// fails on flush.
QString userSettingsFilePath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (folder.isEmpty()) return {};
  return folder + QStringLiteral("/Vantorix/settings.ini");
}

std::unique_ptr<SettingsStore> openUserSettingsStore() {
#ifdef Q_OS_WIN
  // Keys are relative to the current user's registry root, so callers do not include it.
  return std::make_unique<QSettingsStore>(QSettingsStore::Backend::Registry, QStringLiteral("HKEY_CURRENT_USER"));
#else
  return std::make_unique<QSettingsStore>(QSettingsStore::Backend::TaggedFile, userSettingsFilePath());
#endif
}

}  // namespace package
