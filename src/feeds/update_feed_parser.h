#pragma once

#include "update_command.h"

#include <QByteArray>
#include <QString>

namespace feeds {

struct UpdateFeedParseResult {
  bool Failed = false;
  QString ErrorText;  // "Invalid XML file structure" and the reason, when Failed
  TUpdateCommands commands;
};

// Reads the update feed: the "item" children of the root "items", in
// document order (another root gives no commands). The document is
// untrusted: a DOCTYPE, bad XML or more than kMaxFeedBytes fail it, and only
// the first kMaxCommands items are read. A Boolean attribute of "caption" is
// true when it is absent or exactly "no" (the feeds in use are written for
// that reading), false otherwise.
class UpdateFeedParser {
 public:
  static constexpr qsizetype kMaxFeedBytes = qsizetype(2) << 20;
  static constexpr int kMaxCommands = 1000;
  static constexpr int kMaxFieldChars = 2000;

  static UpdateFeedParseResult parse(const QByteArray& document);
  // The last segment of an address, every '/' read as '\\'.
  static QString fileNameOf(const QString& url);
};

}  // namespace feeds
