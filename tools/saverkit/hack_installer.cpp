/*
 * Registers a saver with XScreenSaver for one user, or takes it back. The saver's file name is
 * turned into a blank-free hack name, from which install and uninstall derive the same link and
 * description paths, so neither needs a record of what the other did. Install reads the package
 * first, then makes the link, a private description, the settings entry and, where it can, the
 * host's copy of the description. Uninstall rewrites the settings before it deletes files.
 * Settings travel as raw bytes between reading and decoding, so that they can be written back in
 * the encoding they came in.
 */
#include "hack_installer.h"

#include "command_line.h"

#include "package_reader.h"
#include "xscreensaver_programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

using namespace package;

namespace {

const char kHostDescriptions[] = "/usr/share/xscreensaver/config";
const char kHostDefaults[] = "/etc/X11/app-defaults/XScreenSaver";
// Marks a description as ours, so that uninstall-hack removes only those.
const char kMarker[] = "<!-- written by saverkit install-hack -->";

// The ampersand has to go first: done last, it would turn the "&lt;" made from "<" into
// "&amp;lt;".
QString escapeXml(QString text) {
  return text.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
}

// QSaveFile writes to a temporary file that replaces the target on commit, so a short write or a
// full disk leaves the old settings as they were.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

// A missing or unreadable file gives empty bytes, the same as an empty one. The callers rely on
// this: such a file differs from any generated description and does not carry the marker.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isOurDescription(const QString& path) { return readAll(path).contains(kMarker); }

// A settings file that is not UTF-8 is kept byte for byte as Latin-1.
struct SettingsText {
  QString text;
  // Chosen when reading and needed again when writing: it selects toLatin1 over toUtf8 so that
  // untouched lines keep their bytes.
  bool latin1 = false;
};
SettingsText decode(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  if (utf8.hasError()) return {QString::fromLatin1(bytes), true};
  return {text, false};
}

int failure(QTextStream& err, const QString& reason) {
  err << "saverkit: " << reason << "\n";
  err.flush();
  return 1;
}

}  // namespace

// An unset, empty or relative XDG_DATA_HOME is ignored. With home /home/u the hack folder is then
// /home/u/.local/share/saverkit/hacks.
HackPlaces HackPlaces::forCurrentUser(const QString& descriptionFolder) {
  HackPlaces places;
  const QString home = QDir::homePath();
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  if (!QDir::isAbsolutePath(dataHome)) dataHome = home + QStringLiteral("/.local/share");
  places.settingsFile = home + QStringLiteral("/.xscreensaver");
  places.hackFolder = dataHome + QStringLiteral("/saverkit/hacks");
  places.descriptionFolder = descriptionFolder.isEmpty() ? QString(kHostDescriptions) : descriptionFolder;
  places.applicationDefaults = kHostDefaults;
  return places;
}

HackInstaller::HackInstaller(HackPlaces places) : places_(std::move(places)) {}

// Uses the file name alone, so the saver need not exist any more at uninstall, and two savers of
// the same name in different folders share one hack name. "My Saver.EXE" becomes "my saver", then
// "my-saver", then "my-saver.scr"; a file called just ".scr" is left empty by the chop and becomes
// "saver.scr".
QString HackInstaller::hackName(const QString& saverPath) {
  QString name = QFileInfo(saverPath).fileName().toLower();
  if (name.endsWith(QStringLiteral(".scr")) || name.endsWith(QStringLiteral(".exe"))) name.chop(4);
  for (QChar& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    if (!plain) c = '-';
  }
  if (name.isEmpty() || name.startsWith('.')) name.prepend(QStringLiteral("saver"));
  return name + QStringLiteral(".scr");
}

// The one call of arg with several strings fills all places in a single pass, so a "%1" inside a
// label or an about text stays as it is. The marker goes in unescaped because it must remain an
// XML comment that isOurDescription can find.
QByteArray HackInstaller::description(const QString& hackName, const QString& label, const QString& about) {
  QString xml = QStringLiteral(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "%1\n"
                    "<screensaver name=\"%2\" _label=\"%3\">\n"
                    "  <command arg=\"--root\"/>\n"
                    "  <_description>\n%4\n\nA slide-show saver made with saverkit.\n  </_description>\n"
                    "</screensaver>\n")
                    .arg(QString::fromLatin1(kMarker), escapeXml(hackName), escapeXml(label),
                         escapeXml(about.trimmed().isEmpty() ? label : about.trimmed()));
  return xml.toUtf8();
}

QString HackInstaller::linkPath(const QString& hackName) const { return places_.hackFolder + '/' + hackName; }

// A missing file is no error: the result is true, *exists is false and *text is not touched.
// Otherwise *text holds one character per byte, and toLatin1 gives back the exact bytes for
// decode.
bool HackInstaller::readSettings(QString* text, bool* exists, QString* error) const {
  QFile file(places_.settingsFile);
  *exists = file.exists();
  if (!*exists) return true;
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read %1: %2").arg(places_.settingsFile, file.errorString());
    return false;
  }
  *text = QString::fromLatin1(file.readAll());  // bytes kept; decoded by the callers
  return true;
}

bool HackInstaller::writeSettings(const QString& text, QString* error) const {
  return writeFile(places_.settingsFile, text.toLatin1(), error);
}

int HackInstaller::install(const QString& saverPath, QTextStream& out, QTextStream& err) const {
  QString error;
  const auto package = PackageReader::read(saverPath, ReadScope::HeaderAndTexts, &error);
  if (!package) return failure(err, QStringLiteral("%1: %2").arg(saverPath, error));
  const QFileInfo saver(saverPath);
  const QString name = hackName(saverPath);
  QString label = package->text(kSaverNameText).trimmed();
  if (label.isEmpty()) label = saver.completeBaseName();

  // The mode runs a link without blanks: the settings app finds a
  // description by the first word of the command.
  if (!QDir().mkpath(places_.hackFolder)) return failure(err, QStringLiteral("cannot make %1").arg(places_.hackFolder));
  const QString link = linkPath(name);
  // Absolute and free of symbolic links, so the link works from any working directory and can be
  // compared with the stored target.
  const QString target = saver.canonicalFilePath();
  if (QFileInfo(link).symLinkTarget() != target) {
    // QFile::link does not replace an existing file, so a link to another place has to go first.
    QFile::remove(link);
    if (!QFile::link(target, link)) return failure(err, QStringLiteral("cannot make the link %1").arg(link));
  }
  const QByteArray xml = description(name, label, package->text(kAboutText));
  const QString ownDescription = places_.hackFolder + '/' + name + QStringLiteral(".xml");
  if (readAll(ownDescription) != xml && !writeFile(ownDescription, xml, &error)) return failure(err, error);

  QString raw;
  bool exists = false;
  if (!readSettings(&raw, &exists, &error)) return failure(err, error);
  // Without a settings file the bytes are empty, latin1 stays false and the new file is written as
  // UTF-8.
  SettingsText settings = decode(raw.toLatin1());
  XScreenSaverPrograms programs = exists ? XScreenSaverPrograms(settings.text)
                                         : XScreenSaverPrograms::withDefaults(
                                               decode(readAll(places_.applicationDefaults)).text);
  const QString entry = XScreenSaverPrograms::entryFor(label, link);
  // The quoted link path identifies the entry, not the label, so a saver whose title changed gets
  // its old entry replaced instead of a second one.
  const int existing = programs.find(QStringLiteral("\"%1\"").arg(link));
  // Must be worked out before put changes the list. When the entry is already the same, the
  // settings file is not rewritten.
  const bool unchanged = existing >= 0 && programs.entries()[existing] == entry;
  const int index = programs.put(existing, entry);
  if (!unchanged) {
    const QString text = programs.text();
    const QByteArray bytes = settings.latin1 ? text.toLatin1() : text.toUtf8();
    if (!writeFile(places_.settingsFile, bytes, &error)) return failure(err, error);
  }

  // The settings app reads descriptions from the host's folder only.
  const QString hostDescription = places_.descriptionFolder + '/' + name + QStringLiteral(".xml");
  // From here on trouble is only reported: the mode is already registered, so the exit status
  // stays 0. The private copy written above is the source for the suggested sudo cp.
  if (readAll(hostDescription) != xml) {
    if (QFileInfo::exists(hostDescription) && !isOurDescription(hostDescription)) {
      err << "saverkit: " << hostDescription << " belongs to another display mode; it was left alone\n";
    } else if (!QFileInfo(places_.descriptionFolder).isDir() || !writeFile(hostDescription, xml, &error)) {
      err << "saverkit: the description was not copied to " << places_.descriptionFolder
          << " (not writable); the settings app lists the mode without it until: sudo cp \"" << ownDescription
          << "\" " << places_.descriptionFolder << "/\n";
    }
  }
  out << QStringLiteral("%1 is XScreenSaver display mode %2 (xscreensaver-command -select %2)\n")
             .arg(label)
             .arg(index + 1);
  out.flush();
  err.flush();
  return 0;
}

// Does not open the saver, and a saver that was never installed also ends with status 0.
int HackInstaller::uninstall(const QString& saverPath, QTextStream& out, QTextStream& err) const {
  const QString name = hackName(saverPath);
  const QString link = linkPath(name);
  QString raw, error;
  bool exists = false;
  if (!readSettings(&raw, &exists, &error)) return failure(err, error);
  bool removed = false;
  if (exists) {
    SettingsText settings = decode(raw.toLatin1());
    XScreenSaverPrograms programs(settings.text);
    // Loops because the settings may hold several entries for the same link; removed is set after
    // each pass and tells whether a rewrite is needed.
    for (int index; (index = programs.find(QStringLiteral("\"%1\"").arg(link))) >= 0; removed = true) {
      programs.remove(index);
    }
    if (removed) {
      const QString text = programs.text();
      if (!writeFile(places_.settingsFile, settings.latin1 ? text.toLatin1() : text.toUtf8(), &error)) {
        return failure(err, error);
      }
    }
  }
  // Deleted after the settings are written: if that write fails, the entry still has a link to
  // run. The results are ignored, as the files may be gone already.
  QFile::remove(link);
  QFile::remove(places_.hackFolder + '/' + name + QStringLiteral(".xml"));
  const QString hostDescription = places_.descriptionFolder + '/' + name + QStringLiteral(".xml");
  // A missing description does not count as ours, so there is no message for it, and another
  // mode's file stays.
  if (isOurDescription(hostDescription) && !QFile::remove(hostDescription)) {
    err << "saverkit: " << hostDescription << " could not be removed (not writable)\n";
    err.flush();
  }
  out << (removed ? QStringLiteral("%1 is no longer an XScreenSaver display mode\n")
                  : QStringLiteral("%1 was not an XScreenSaver display mode\n"))
             .arg(QFileInfo(saverPath).fileName());
  out.flush();
  return 0;
}

const char kInstallHackUsage[] =
    "usage: saverkit install-hack SAVER [--xscreensaver-config DIR]\n"
    "  Makes SAVER one of XScreenSaver's display modes for the current user, with its description.\n";
const char kUninstallHackUsage[] =
    "usage: saverkit uninstall-hack SAVER [--xscreensaver-config DIR]\n"
    "  Takes SAVER back from XScreenSaver's display modes.\n";

namespace {

// Takes the arguments by value because takeOption removes what it finds. It returns false both for
// an absent option and for one without a value, hence the contains test before it. A second
// --xscreensaver-config stays in the list and is reported as unknown. Once leftoverError is empty
// exactly one argument remains, which arguments[0] depends on.
int runHackCommand(QStringList arguments, QTextStream& out, QTextStream& err, bool install) {
  const QString command = install ? QStringLiteral("install-hack") : QStringLiteral("uninstall-hack");
  QString descriptions;
  if (arguments.contains(QStringLiteral("--xscreensaver-config")) &&
      !takeOption(arguments, {QStringLiteral("--xscreensaver-config")}, descriptions)) {
    return argumentError(err, command, QStringLiteral("--xscreensaver-config needs a value"));
  }
  if (const QString wrong = leftoverError(arguments, 1, QStringLiteral("SAVER")); !wrong.isEmpty()) {
    return argumentError(err, command, wrong);
  }
  const HackInstaller installer(HackPlaces::forCurrentUser(descriptions));
  return install ? installer.install(arguments[0], out, err) : installer.uninstall(arguments[0], out, err);
}

}  // namespace

int runInstallHack(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  return runHackCommand(arguments, out, err, true);
}

int runUninstallHack(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  return runHackCommand(arguments, out, err, false);
}
