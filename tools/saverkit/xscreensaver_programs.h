#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The user's XScreenSaver settings file (~/.xscreensaver) as text, with the
// display modes of its `programs:` resource taken apart so one entry can be
// changed while every other line stays as it was.
class XScreenSaverPrograms {
 public:
  // `text`: the file's contents, or empty for a file that does not exist yet.
  explicit XScreenSaverPrograms(const QString& text);

  // A file that does not exist yet starts with the host's default list
  // (`*programs:` of its application defaults), so adding one mode does not
  // take the built-in modes away.
  static XScreenSaverPrograms withDefaults(const QString& applicationDefaults);

  const QStringList& entries() const { return entries_; }
  // The first entry whose command contains `command`, or -1.
  int find(const QString& command) const;
  // Replaces the entry at `index`, or appends when `index` is -1; returns its index.
  int put(int index, const QString& entry);
  // Removes the entry at `index`; the selected mode keeps pointing at the
  // same program when it came after it.
  void remove(int index);

  QString text() const;

  // `"Label"  "COMMAND" --root`: the label and the program's path quoted,
  // so names with blanks reach the shell that starts the mode as one word.
  static QString entryFor(const QString& label, const QString& program);

 private:
  void takeValue(const QStringList& lines);

  QStringList before_;   // lines before the programs: resource
  QStringList after_;    // lines after it
  QStringList entries_;  // the display modes
  // Each mode's line as the file had it (empty for a new or changed one), so
  // that the modes one did not touch keep their layout to the byte.
  QStringList lines_;
  QString header_ = QStringLiteral("programs:\t\t\\");
  QString end_;  // the line that ends the value
  bool hadPrograms_ = false;
};
