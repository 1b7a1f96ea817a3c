/*
 * Loads one section of key=value text into an ordered list and looks captions up in it, giving
 * back the text itself when nothing matches. An entry fills a single line, so line breaks are
 * written as a mark that translate puts into the key and takes out of the value.
 */
#include "caption_table.h"

#include <QStringList>

namespace package {
namespace {

const QString kLineBreakMark = QStringLiteral("#13");
const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

CaptionTable CaptionTable::load(const QString& text, const QString& section) {
  CaptionTable table;
  table.loaded_ = true;
  QString body = text;
  const qsizetype nul = body.indexOf(QChar(u'\0'));
  if (nul >= 0) body.truncate(nul);

  // The pairs must go first: replacing a lone CR earlier would turn each CRLF into two breaks, and
  // the empty line between them would end a named section.
  body.replace(kCrLf, QStringLiteral("\n"));
  body.replace(u'\r', u'\n');
  bool inSection = false;
  for (const QString& line : body.split(u'\n')) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) {
      inSection = line == section;  // every line without "=" opens a section, an empty one too
    } else if (inSection) {
      table.entries_.emplace_back(line.left(equals), line.mid(equals + 1));
    }
  }
  return table;
}

QString CaptionTable::translate(const QString& text) const {
  if (!loaded_) return text;
  QString key = text;
  key.replace(kCrLf, kLineBreakMark);
  // With duplicate keys the first entry wins.
  for (const auto& [entryKey, value] : entries_) {
    if (entryKey == key) {
      QString translated = value;
      translated.replace(kLineBreakMark, kCrLf);
      return translated;
    }
  }
  return text;
}

}  // namespace package
