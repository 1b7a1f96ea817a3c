// Feeds arbitrary bytes to the news feed parser as a downloaded RSS, RDF or
// Atom document, and checks what it promises of a result.
#include "feed_parser.h"
#include "feed_text.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray document = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const feeds::FeedParseResult result = feeds::FeedParser::parse(document);
  if (!result.ok && !result.items.empty()) std::abort();  // a failed document gives no item
  if (result.items.size() > size_t(feeds::FeedParser::kMaxFeedItems)) std::abort();
  // The band's markup of a headline is what it would make of that markup again.
  const auto stable = [](const QString& markup) { return feeds::safeMarkupFromFeedText(markup) == markup; };
  for (size_t i = 0; i < result.items.size(); ++i) {
    if (result.items[i].ItemIndex != int32_t(i)) std::abort();
    if (!stable(result.items[i].Title) || !stable(result.items[i].Description)) std::abort();
  }
  if (!stable(feeds::safeMarkupFromFeedText(QString::fromUtf8(document)))) std::abort();
  return 0;
}
