#pragma once

#include "rss_item.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace feeds {

// What a news feed document gives: its items in document order, their texts
// already plain.
struct FeedParseResult {
  bool ok = false;
  QString error;  // one line when !ok
  TRssItems items;  // Shown false, FeedIndex 0, ItemIndex = position in the feed
};

// Reads an RSS 2.0, RSS 1.0 (RDF) or Atom document. The document is
// untrusted: more than kMaxFeedBytes, any DOCTYPE (no DTD is read and no
// entity beyond the five predefined ones exists) or bad XML fails it; items
// after the first kMaxFeedItems are left out.
class FeedParser {
 public:
  static constexpr qsizetype kMaxFeedBytes = qsizetype(2) << 20;
  static constexpr int kMaxFeedItems = 1000;

  static FeedParseResult parse(const QByteArray& document);
};

}  // namespace feeds
