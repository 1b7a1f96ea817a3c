/*
 * Takes the settings text apart into the lines before the first `programs:` resource, its display
 * modes, and the lines after it; text() joins them again. entries_ and lines_ run in parallel, one
 * index for one mode, so each change has to touch both. An empty string in lines_ means that the
 * mode is written in the standard layout instead of its old line.
 */
#include "xscreensaver_programs.h"

#include <QRegularExpression>

namespace {

// A resource line `NAME:` at the start of a line (`*NAME:` in application defaults).
bool startsResource(const QString& line, const QString& name) {
  // The name is compared as a whole, without the star: `*programs:` matches, `programsOld:` does
  // not.
  static const QRegularExpression blank(QStringLiteral("^[*]?([A-Za-z0-9_.]+)\\s*:"));
  const auto match = blank.match(line);
  return match.hasMatch() && match.captured(1) == name;
}

// The lines from `first` on that make one resource value: each line ending
// in a backslash goes on with the next.
qsizetype valueEnd(const QStringList& lines, qsizetype first) {
  qsizetype last = first;
  while (last + 1 < lines.size() && lines[last].endsWith('\\')) ++last;
  return last + 1;
}

// Modes are separated by the two characters `\n`, not by real line breaks. For `  "A"  a --root
// \n\` the last backslash is cut off, the split leaves one piece and a blank, and the blank is
// dropped.
QStringList entriesOf(QString line) {
  if (line.endsWith('\\')) line.chop(1);
  QStringList entries;
  for (const QString& piece : line.split(QStringLiteral("\\n"))) {
    if (!piece.trimmed().isEmpty()) entries.append(piece.trimmed());
  }
  return entries;
}

}  // namespace

XScreenSaverPrograms::XScreenSaverPrograms(const QString& text) {
  QStringList lines = text.split('\n');
  // The final line break leaves an empty last item; text() adds that break again, so keeping the
  // item would make the file grow by a line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (!hadPrograms_ && startsResource(lines[i], QStringLiteral("programs"))) {
      const qsizetype end = valueEnd(lines, i);
      takeValue(lines.mid(i, end - i));
      hadPrograms_ = true;
      // The loop's own ++i then moves on to the first line after the value.
      i = end - 1;
    } else {
      (hadPrograms_ ? after_ : before_).append(lines[i]);
    }
  }
}

void XScreenSaverPrograms::takeValue(const QStringList& lines) {
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    const QStringList entries = entriesOf(i == 0 ? line.mid(line.indexOf(':') + 1) : line);
    // The first line is kept only when it holds no mode and goes on; otherwise the default header
    // is used and its modes get lines of their own.
    if (i == 0 && entries.isEmpty() && line.endsWith('\\')) {
      header_ = line;
    } else if (i + 1 == lines.size() && entries.isEmpty()) {
      end_ = line;
    } else {
      // A line of one whole mode is kept as it was; other layouts are rewritten.
      const bool whole = i > 0 && entries.size() == 1 && line.endsWith(QStringLiteral("\\n\\"));
      for (const QString& entry : entries) {
        entries_.append(entry);
        lines_.append(whole ? line : QString());
      }
    }
  }
}

// Only the modes are taken over; the other application defaults do not get into the user's file.
XScreenSaverPrograms XScreenSaverPrograms::withDefaults(const QString& applicationDefaults) {
  XScreenSaverPrograms defaults(applicationDefaults);
  XScreenSaverPrograms programs(QString{});
  programs.entries_ = defaults.entries_;
  programs.lines_ = defaults.lines_;
  return programs;
}

int XScreenSaverPrograms::find(const QString& command) const {
  for (qsizetype i = 0; i < entries_.size(); ++i) {
    if (entries_[i].contains(command)) return int(i);
  }
  return -1;
}

int XScreenSaverPrograms::put(int index, const QString& entry) {
  if (index >= 0 && index < entries_.size()) {
    // Compared before it is assigned: putting the same text back keeps the line's old layout.
    if (entries_[index] != entry) lines_[index].clear();
    entries_[index] = entry;
    return index;
  }
  entries_.append(entry);
  lines_.append(QString());
  return int(entries_.size() - 1);
}

void XScreenSaverPrograms::remove(int index) {
  if (index < 0 || index >= entries_.size()) return;
  entries_.removeAt(index);
  lines_.removeAt(index);
  // `selected:` holds a position, so it has to move when an earlier mode goes: after removing
  // index 2, 5 becomes 4, while 2 and below stay.
  static const QRegularExpression selected(QStringLiteral("^(selected:\\s*)(-?\\d+)\\s*$"));
  for (QStringList* lines : {&before_, &after_}) {
    for (QString& line : *lines) {
      const auto match = selected.match(line);
      if (match.hasMatch() && match.captured(2).toInt() > index) {
        line = match.captured(1) + QString::number(match.captured(2).toInt() - 1);
      }
    }
  }
}

QString XScreenSaverPrograms::text() const {
  QStringList lines = before_;
  lines.append(header_);
  for (qsizetype i = 0; i < entries_.size(); ++i) {
    // A rewritten line ends in `\n\`: the separator between modes, then the backslash that keeps
    // the value going.
    lines.append(lines_[i].isEmpty() ? QStringLiteral("  %1  \\n\\").arg(entries_[i]) : lines_[i]);
  }
  // The value ends at the first line that does not end in a backslash.
  lines.append(end_);
  lines.append(after_);
  return lines.join('\n') + '\n';
}

QString XScreenSaverPrograms::entryFor(const QString& label, const QString& program) {
  QString name = label;
  // These characters would end the quoted label or break up the line, so they are replaced: `My
  // "Cat"` becomes `My 'Cat'`.
  name.replace('"', '\'').replace('\\', '/').replace('\n', ' ');
  QString path = program;
  // Inside double quotes the shell still reads these four.
  for (const QChar special : {QChar('\\'), QChar('"'), QChar('$'), QChar('`')}) {
    // The backslash has to be the first of the four, or those added for the others would be
    // doubled: `a$b` must become `a\$b`, not `a\\$b`.
    path.replace(special, QStringLiteral("\\") + special);
  }
  return QStringLiteral("\"%1\"  \"%2\" --root").arg(name, path);
}
