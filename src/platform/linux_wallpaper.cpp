/*
 * Turns a picture file and a style into calls of the desktop's own command-line tools.
 * linuxDesktopFromXdg picks the desktop, setLinuxWallpaper chooses the helper for it, and the
 * helpers build argument lists that runAll passes to the CommandRunner. True means that the
 * required calls reported ok; failures of those go to the trace.
 */
#include "linux_wallpaper.h"

#include <QUrl>

namespace platform {

namespace {

using Trace = std::function<void(const QString&)>;

// The trace is optional: calling an empty std::function would throw.
void say(const Trace& trace, const QString& line) {
  if (trace) trace(line);
}

// Goes on after a failed call, so one refused property does not keep the others from being set,
// and a single failure makes the result false. An empty list gives true, so a caller that may have
// nothing to run must check for that itself.
bool runAll(CommandRunner& runner, const QString& program, const QList<QStringList>& calls, const Trace& trace) {
  bool ok = true;
  for (const QStringList& arguments : calls) {
    if (!runner.run(program, arguments).ok) {
      say(trace, QStringLiteral("Wallpaper: %1 %2 failed").arg(program, arguments.join(QLatin1Char(' '))));
      ok = false;
    }
  }
  return ok;
}

QString fileUri(const QString& file) { return QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded()); }

// The desktops that keep their wallpaper in gsettings.
bool setWithGsettings(LinuxDesktop desktop, const QString& file, WallpaperStyle style, CommandRunner& runner,
                      const Trace& trace) {
  const QString gsettings = QStringLiteral("gsettings");
  const QString options = style == WallpaperStyle::Stretched ? QStringLiteral("stretched") : QStringLiteral("centered");
  QString schema;
  QString pictureKey = QStringLiteral("picture-uri");
  QString picture = fileUri(file);
  switch (desktop) {
    case LinuxDesktop::Cinnamon: schema = QStringLiteral("org.cinnamon.desktop.background"); break;
    case LinuxDesktop::Mate:
      schema = QStringLiteral("org.mate.background");
      pictureKey = QStringLiteral("picture-filename");
      // MATE's key takes a plain path, not a URI.
      picture = file;
      break;
    default: schema = QStringLiteral("org.gnome.desktop.background"); break;  // GNOME and Budgie
  }
  const bool ok = runAll(runner, gsettings,
                         {{QStringLiteral("set"), schema, pictureKey, picture},
                          {QStringLiteral("set"), schema, QStringLiteral("picture-options"), options}},
                         trace);
  // GNOME 42 and later show a second picture in the dark style; older
  // versions have no such key, which is no failure.
  if (desktop == LinuxDesktop::Gnome || desktop == LinuxDesktop::Budgie) {
    // Run directly and not through runAll, so that a failure is neither traced nor counted in ok.
    runner.run(gsettings, {QStringLiteral("set"), schema, QStringLiteral("picture-uri-dark"), picture});
  }
  return ok;
}

// A text as a JavaScript string literal in double quotes.
QString scriptString(const QString& text) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : text) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('"')) quoted += QLatin1Char('\\');
    if (c.unicode() < 0x20) {
      quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
      continue;
    }
    quoted += c;
  }
  return quoted + QLatin1Char('"');
}

// Plasma's image wallpaper: FillMode 0 stretches, 6 centres (pads).
bool setPlasma(const QString& file, WallpaperStyle style, CommandRunner& runner, const Trace& trace) {
  const int fillMode = style == WallpaperStyle::Stretched ? 0 : 6;
  // The script loops over the desktops the shell lists. It selects the image plugin before writing
  // the settings, so the picture also shows where another kind of wallpaper was in use.
  const QString script =
      QStringLiteral(
          "var all = desktops(); for (var i = 0; i < all.length; i++) { var d = all[i]; "
          "d.wallpaperPlugin = \"org.kde.image\"; d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"]; "
          "d.writeConfig(\"Image\", %1); d.writeConfig(\"FillMode\", %2); }")
          .arg(scriptString(fileUri(file)))
          .arg(fillMode);
  // dbus-send reads the type of an argument from its prefix, here "string:"; the whole script
  // follows in that same argument.
  return runAll(runner, QStringLiteral("dbus-send"),
                {{QStringLiteral("--session"), QStringLiteral("--dest=org.kde.plasmashell"),
                  QStringLiteral("--type=method_call"), QStringLiteral("/PlasmaShell"),
                  QStringLiteral("org.kde.PlasmaShell.evaluateScript"), QStringLiteral("string:") + script}},
                trace);
}

// XFCE keeps one picture per monitor and workspace: every "last-image"
// property it lists is set, with the style next to it (1 centred, 3 stretched).
bool setXfce(const QString& file, WallpaperStyle style, CommandRunner& runner, const Trace& trace) {
  const QString program = QStringLiteral("xfconf-query");
  const QString channel = QStringLiteral("xfce4-desktop");
  const CommandResult listing = runner.run(program, {QStringLiteral("-c"), channel, QStringLiteral("-l")});
  // The property names depend on the monitors and workspaces, so without the listing there is
  // nothing to set.
  if (!listing.ok) {
    say(trace, QStringLiteral("Wallpaper: the XFCE desktop properties cannot be listed"));
    return false;
  }
  const QString styleValue = style == WallpaperStyle::Stretched ? QStringLiteral("3") : QStringLiteral("1");
  const QLatin1String imageSuffix("/last-image");
  QList<QStringList> calls;
  for (const QByteArray& rawLine : listing.output.split('\n')) {
    const QString property = QString::fromUtf8(rawLine).trimmed();
    // Both ends must match: "/backdrop/screen0/monitor0/workspace0/last-image" is taken, while
    // blank lines and other settings of the channel are passed over.
    if (!property.startsWith(QLatin1String("/backdrop/")) || !property.endsWith(imageSuffix)) continue;
    // Swaps the 11 characters of the suffix for the style's name, so ".../workspace0/last-image"
    // leads to ".../workspace0/image-style" beside it.
    const QString styleProperty = property.chopped(imageSuffix.size()) + QStringLiteral("/image-style");
    calls.append({QStringLiteral("-c"), channel, QStringLiteral("-p"), property, QStringLiteral("-s"), file});
    // The style property may not exist yet: -n creates it, and a new property needs its type from
    // -t. The picture property came from the listing, so it is only set.
    calls.append({QStringLiteral("-c"), channel, QStringLiteral("-p"), styleProperty, QStringLiteral("-n"),
                  QStringLiteral("-t"), QStringLiteral("int"), QStringLiteral("-s"), styleValue});
  }
  // runAll would report success for an empty list although no picture had been set.
  if (calls.isEmpty()) {
    say(trace, QStringLiteral("Wallpaper: XFCE lists no monitor backdrop"));
    return false;
  }
  return runAll(runner, program, calls, trace);
}

}  // namespace

LinuxDesktop linuxDesktopFromXdg(const QString& xdgCurrentDesktop) {
  for (const QString& rawName : xdgCurrentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    // Upper case on this side lets the comparisons use capitals only. The order of the entries
    // decides, not the order of the tests: "Budgie:GNOME" gives Budgie although GNOME is tested
    // first.
    const QString name = rawName.trimmed().toUpper();
    if (name == QLatin1String("GNOME") || name == QLatin1String("GNOME-CLASSIC") || name == QLatin1String("UNITY")) {
      return LinuxDesktop::Gnome;
    }
    if (name == QLatin1String("X-CINNAMON") || name == QLatin1String("CINNAMON")) return LinuxDesktop::Cinnamon;
    if (name == QLatin1String("MATE")) return LinuxDesktop::Mate;
    if (name == QLatin1String("BUDGIE") || name == QLatin1String("BUDGIE-DESKTOP")) return LinuxDesktop::Budgie;
    if (name == QLatin1String("KDE")) return LinuxDesktop::Plasma;
    if (name == QLatin1String("XFCE")) return LinuxDesktop::Xfce;
  }
  return LinuxDesktop::Unknown;
}

bool setLinuxWallpaper(LinuxDesktop desktop, const QString& file, WallpaperStyle style, CommandRunner& runner,
                       const Trace& trace) {
  switch (desktop) {
    case LinuxDesktop::Gnome:
    case LinuxDesktop::Cinnamon:
    case LinuxDesktop::Mate:
    case LinuxDesktop::Budgie: return setWithGsettings(desktop, file, style, runner, trace);
    case LinuxDesktop::Plasma: return setPlasma(file, style, runner, trace);
    case LinuxDesktop::Xfce: return setXfce(file, style, runner, trace);
    case LinuxDesktop::Unknown: break;
  }
  // Only an unknown desktop gets here; the picture file is left in place for the user to set by
  // hand.
  say(trace, QStringLiteral("Wallpaper: written to \"%1\"; the desktop is not known, so it is not changed").arg(file));
  return false;
}

QString safeFolderName(const QString& name) {
  static const QString kUnsafe = QStringLiteral("/\\:*?\"<>|");
  QString safe;
  // Replaces character by character, so the length stays the same: "A/B: C" becomes "A_B_ C".
  for (const QChar c : name) safe += kUnsafe.contains(c) || c.unicode() < 0x20 ? QLatin1Char('_') : c;
  // Joined to a path, these names would mean the parent folder itself or the one above it, not a
  // folder of the saver's own.
  if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String("..")) return QStringLiteral("_");
  return safe;
}

}  // namespace platform
