/*
 * Walks the XML once, forward only, and collects its items into one result. parse() checks the
 * root's name, then looks at start elements at any depth, so items are found both inside a channel
 * and beside it. Each one goes to readItem(), which consumes the whole element and turns its child
 * texts into a TRssItem.
 */
#include "feed_parser.h"

#include "feed_text.h"
#include "feed_xml_reader.h"

namespace feeds {

namespace {

bool isItemElement(QStringView name) { return name == u"item" || name == u"entry"; }

// Reads one item or entry; the reader stands on its start element.
TRssItem readItem(FeedXmlReader& xml) {
  TRssItem item;
  QString description;
  QString summary;
  QString content;
  QString date;
  // Each child is read whole (its nested markup with it), so the loop ends
  // at the item's own end.
  while (xml.readNextStartElement()) {
    const QStringView name = xml.name();
    if (name == u"link") {
      // href and rel are taken before the text, since reading the text moves the reader off the
      // start element. The first link stands unless a later one is marked alternate: "self"
      // followed by "alternate" ends with the alternate's address.
      const QString href = xml.attributes().value(QStringLiteral("href")).toString();
      const QString rel = xml.attributes().value(QStringLiteral("rel")).toString();
      const QString text = xml.readElementText().trimmed();
      if (item.Link.isEmpty() || rel == QLatin1String("alternate")) item.Link = href.isEmpty() ? text : href;
      continue;
    }
    const QString text = xml.readElementText();
    if (name == u"title") {
      item.Title = text;
    } else if (name == u"description") {
      description = text;
    } else if (name == u"summary") {
      summary = text;
    } else if (name == u"content" || name == u"encoded") {
      content = text;
    } else if (name == u"pubDate" || name == u"date" || name == u"published" ||
               (name == u"updated" && date.isEmpty())) {
      // An updated date only fills an empty one while the others overwrite, so published wins over
      // updated in either order.
      date = text;
    }
  }
  item.Title = safeMarkupFromFeedText(item.Title);
  item.Description = safeMarkupFromFeedText(!description.isEmpty() ? description : !summary.isEmpty() ? summary : content);
  item.Link = item.Link.left(kMaxHeadlineChars);
  if (const auto when = parseFeedDate(date)) item.PubDate = when->toMSecsSinceEpoch();
  return item;
}

}  // namespace

FeedParseResult FeedParser::parse(const QByteArray& document) {
  FeedParseResult result;
  if (document.size() > kMaxFeedBytes) {
    result.error = QStringLiteral("document larger than %1 bytes").arg(kMaxFeedBytes);
    return result;
  }
  // Depth, document types and content after the root fail the reader.
  FeedXmlReader xml(document);
  bool rootSeen = false;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (!rootSeen) {
      rootSeen = true;
      const QStringView root = xml.name();
      if (root != u"rss" && root != u"RDF" && root != u"feed") {
        result.error = QStringLiteral("not a news feed: root element %1").arg(root.toString().left(40));
        return result;
      }
      continue;
    }
    if (!isItemElement(xml.name())) continue;
    // Tested when item 1001 starts, so whatever follows, malformed or not, goes unseen.
    if (int(result.items.size()) >= kMaxFeedItems) break;  // the rest is not read
    TRssItem item = readItem(xml);
    item.ItemIndex = int32_t(result.items.size());
    result.items.push_back(std::move(item));
  }
  // Below the item limit one XML error discards everything collected, so a failed result never
  // carries items; with the list full, the items are kept despite an error.
  if (xml.hasError() && int(result.items.size()) < kMaxFeedItems) {
    result.error = xml.errorString();
    result.items.clear();
    return result;
  }
  if (!rootSeen) {
    result.error = QStringLiteral("empty document");
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace feeds
