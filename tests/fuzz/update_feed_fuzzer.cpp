// Feeds arbitrary bytes to the update feed parser as a downloaded feed, and
// checks what it promises of a result.
#include "update_feed_parser.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray document = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const feeds::UpdateFeedParseResult result = feeds::UpdateFeedParser::parse(document);
  if (result.Failed && !result.commands.empty()) std::abort();  // a failed feed applies nothing
  if (result.Failed != result.ErrorText.startsWith(QLatin1String("Invalid XML file structure\r\n"))) std::abort();
  if (result.commands.size() > size_t(feeds::UpdateFeedParser::kMaxCommands)) std::abort();
  for (const feeds::TUpdateCommand& c : result.commands) {
    if (c.Url.size() > feeds::UpdateFeedParser::kMaxFieldChars) std::abort();
    if (c.Caption.size() > feeds::UpdateFeedParser::kMaxFieldChars) std::abort();
  }
  return 0;
}
