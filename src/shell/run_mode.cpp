#include "run_mode.h"

#include <limits>

namespace shell {
namespace {

// Upper case for ASCII letters only: Unicode case mapping would turn "ß"
// into "SS" or the long s into "S" and invent a switch nobody gave.
QChar asciiUpper(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 'a' + 'A') : c;
}

}  // namespace

QString upperCaseExtension(const QString& path) {
  const qsizetype separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || dot < separator) return {};
  QString extension = path.mid(dot);
  for (QChar& c : extension) c = asciiUpper(c);
  return extension;
}

QChar screenSaverSwitch(const QString& firstArgument) {
  if (firstArgument.size() < 2) return {};
  return asciiUpper(firstArgument.at(1));
}

quint64 parseWindowHandle(const QString& text) {
  if (text.isEmpty()) return 0;
  quint64 value = 0;
  for (QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    const quint64 digit = c.unicode() - '0';
    if (value > (std::numeric_limits<quint64>::max() - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

bool asksForVersion(const QStringList& arguments) {
  return arguments.size() == 1 && arguments[0] == QLatin1String("--version");
}

quint64 parseXWindowId(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    bool ok = false;
    const quint64 value = trimmed.mid(2).toULongLong(&ok, 16);
    return ok && !trimmed.mid(2).startsWith(QLatin1Char('+')) ? value : 0;
  }
  return parseWindowHandle(trimmed);
}

namespace {

// Where the host's option `name` stands: XScreenSaver 6 hands its display
// modes "--root" for the "-root" of their command line, so both spellings count.
qsizetype hostOption(const QStringList& arguments, const QString& name) {
  const qsizetype single = arguments.indexOf(QLatin1Char('-') + name);
  return single >= 0 ? single : arguments.indexOf(QStringLiteral("--") + name);
}

// The screen-saver host's conventions, when the command line follows them.
bool chooseHostWindow(const QStringList& arguments, const QString& xscreensaverWindow, RunModeChoice& choice) {
  const qsizetype windowId = hostOption(arguments, QStringLiteral("window-id"));
  const bool root = hostOption(arguments, QStringLiteral("root")) >= 0;
  if (windowId >= 0) {
    choice.hostWindow = parseXWindowId(arguments.value(windowId + 1));
  } else if ((root || arguments.isEmpty()) && !xscreensaverWindow.isEmpty()) {
    choice.hostWindow = parseXWindowId(xscreensaverWindow);
  } else if (root) {
    // No host window: the ordinary full-screen saver.
    choice.mode = RunMode::Saver;
    choice.switchLetter = QLatin1Char('S');
    return true;
  } else {
    return false;
  }
  choice.mode = RunMode::Saver;
  choice.hosted = true;
  choice.switchLetter = QLatin1Char('S');
  return true;
}

}  // namespace

RunModeChoice chooseRunMode(const QString& executablePath, const QStringList& arguments,
                            const QString& xscreensaverWindow) {
  RunModeChoice choice;
  if (chooseHostWindow(arguments, xscreensaverWindow, choice)) return choice;
  choice.switchLetter = screenSaverSwitch(arguments.value(0));
  choice.parentHandle = parseWindowHandle(arguments.value(1));
  if (upperCaseExtension(executablePath) == QLatin1String(".EXE")) {
    choice.mode = RunMode::Presentation;
    return choice;
  }
  switch (choice.switchLetter.unicode()) {
    case 'P':
      choice.mode = RunMode::Preview;
      break;
    case 'S':
      choice.mode = RunMode::Saver;
      break;
    case 'A':
      choice.mode = RunMode::Password;
      break;
    default:
      choice.mode = RunMode::ConfigBox;
      break;
  }
  return choice;
}

}  // namespace shell
