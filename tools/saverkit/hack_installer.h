#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// Where a saver goes when it becomes one of XScreenSaver's display modes.
struct HackPlaces {
  QString settingsFile;         // ~/.xscreensaver
  QString hackFolder;           // the user's hacks: links to the savers and their descriptions
  QString descriptionFolder;    // the folder the settings app reads descriptions from
  QString applicationDefaults;  // the host's default settings (its built-in programs list)

  // From HOME and XDG_DATA_HOME; `descriptionFolder` empty: the host's own.
  static HackPlaces forCurrentUser(const QString& descriptionFolder = {});
};

// `saverkit install-hack` and `saverkit uninstall-hack`: add a saver to the
// user's programs list with a description, or take both back. Both may be
// run again; neither touches another line of the settings file.
class HackInstaller {
 public:
  explicit HackInstaller(HackPlaces places);

  // The name XScreenSaver's settings app looks a description up by: the
  // saver's file name, lower case, with every character but letters,
  // digits, '.', '-' and '_' as '-', and ".scr" at the end.
  static QString hackName(const QString& saverPath);
  // The description the settings app shows: name, About text, command.
  static QByteArray description(const QString& hackName, const QString& label, const QString& about);

  int install(const QString& saverPath, QTextStream& out, QTextStream& err) const;
  int uninstall(const QString& saverPath, QTextStream& out, QTextStream& err) const;

 private:
  QString linkPath(const QString& hackName) const;
  bool readSettings(QString* text, bool* exists, QString* error) const;
  bool writeSettings(const QString& text, QString* error) const;

  HackPlaces places_;
};

// Command-line entry points: "install-hack SAVER [--xscreensaver-config DIR]".
extern const char kInstallHackUsage[];
extern const char kUninstallHackUsage[];
int runInstallHack(const QStringList& arguments, QTextStream& out, QTextStream& err);
int runUninstallHack(const QStringList& arguments, QTextStream& out, QTextStream& err);
