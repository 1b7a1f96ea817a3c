#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace package {

// The caption translation table: the entries of one section of the package's
// translation text, in file order.
class CaptionTable {
 public:
  // Lines end with CR LF, LF or CR; a NUL ends the text. A line without "="
  // opens a section; key=value lines of the section named `section` (exact,
  // case-sensitive) become entries.
  static CaptionTable load(const QString& text, const QString& section);

  bool loaded() const { return loaded_; }
  const std::vector<std::pair<QString, QString>>& entries() const { return entries_; }

  // CR LF in `text` is looked up as "#13"; a found value has "#13" turned back
  // into CR LF. Without a table, or without a match, the text comes back as given.
  QString translate(const QString& text) const;

 private:
  bool loaded_ = false;
  std::vector<std::pair<QString, QString>> entries_;
};

}  // namespace package
