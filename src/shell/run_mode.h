#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace shell {

enum class RunMode {
  Presentation,  // own file name ends with ".EXE": the show with a toolbar
  Saver,         // switch S: the full-screen saver
  Preview,       // switch P: the still picture inside the host's small monitor
  ConfigBox,     // any other switch, or none: the settings dialog
  Password,      // switch A: the password change
};

// The run mode and what the command line gave with it; fixed for the life of
// the process.
struct RunModeChoice {
  RunMode mode = RunMode::ConfigBox;
  QChar switchLetter;        // upper-case letter after the "/" or "-"; null when there is none
  quint64 parentHandle = 0;  // the second argument as a window handle; 0 when missing or not a number
  // Drawn inside a window of a Linux screen-saver host (-window-id, or -root
  // with XSCREENSAVER_WINDOW): the full-screen show without input of its own,
  // toolbar, exit banner or wallpaper key. The host ends it with SIGTERM.
  bool hosted = false;
  quint64 hostWindow = 0;  // 0 when the id given was not a number

  bool isPresentation() const { return mode == RunMode::Presentation; }
  bool isPreview() const { return mode == RunMode::Preview; }
  // The full-screen show (saver or presentation).
  bool showsSlideShow() const { return mode == RunMode::Saver || mode == RunMode::Presentation; }
  // The window shows the slide show or the preview.
  bool isRunning() const { return showsSlideShow() || isPreview(); }
};

// The extension of the last path component, with its dot, in upper case
// (ASCII letters only); empty when the name has no dot.
QString upperCaseExtension(const QString& path);

// The screen-saver switch of a first argument: the argument in upper case,
// its first character dropped, the next one kept. Null when there is none.
QChar screenSaverSwitch(const QString& firstArgument);

// A window handle written as a plain decimal number; 0 for anything else.
quint64 parseWindowHandle(const QString& text);

// The extension test comes first: a file named *.EXE (any case) is the
// presentation whatever the command line says. Otherwise the first argument's
// switch decides. `arguments` excludes the program's own name.
// `xscreensaverWindow` is the XSCREENSAVER_WINDOW variable: the window a
// screen-saver host made for its savers; it applies with "-root" or when
// nothing else is given.
RunModeChoice chooseRunMode(const QString& executablePath, const QStringList& arguments,
                            const QString& xscreensaverWindow = {});

// The command line is "--version" alone: the runtime prints its version and
// ends before it needs a display.
bool asksForVersion(const QStringList& arguments);

// A window id as X11 programs write it: decimal or "0x" hexadecimal; 0 for
// anything else.
quint64 parseXWindowId(const QString& text);

}  // namespace shell
