/*
 * Makes one pass over a list of feed addresses on a worker thread: fetches each one, parses it,
 * drops headlines with no text and posts the rest to the receiver. The loop and the HTTP client
 * watch the same atomic flag, so one stop request reaches both. Destruction raises that flag and
 * then waits for run() to end.
 */
#include "rss_reader_thread.h"

#include "feed_parser.h"

#include <QMetaObject>
#include <QRegularExpression>

namespace feeds {

TRssReaderThread::TRssReaderThread(QStringList feedUrls, net::HttpOptions http, QObject* receiver,
                                   BatchHandler onBatch, Trace trace)
    : feedUrls_(std::move(feedUrls)),
      http_(std::move(http)),
      receiver_(receiver),
      onBatch_(std::move(onBatch)),
      trace_(std::move(trace)) {
  // The client gets a pointer to this object's flag, so the object must outlive each transfer; the
  // wait in the destructor sees to that.
  http_.stop = &stop_;
}

TRssReaderThread::~TRssReaderThread() {
  requestStop();
  wait();
}

QStringList TRssReaderThread::feedUrlsFromText(const QString& text) {
  QStringList urls;
  for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
    const QString url = line.trimmed();
    if (!url.isEmpty()) urls << url;
  }
  return urls;
}

net::HttpOptions TRssReaderThread::readerHttpOptions() {
  net::HttpOptions options;
  options.userAgent = "Vantorix 5.0; RSS reader";
  options.connectTimeoutMs = 10000;
  options.deadlineMs = 20000;
  options.maxRedirects = 5;
  options.maxBytes = FeedParser::kMaxFeedBytes;
  return options;
}

void TRssReaderThread::run() {
  {
    const net::HttpClient client(http_);
    for (int feedIndex = 0; feedIndex < feedUrls_.size(); ++feedIndex) {
      if (stop_) break;
      const QString& url = feedUrls_[feedIndex];
      const net::HttpResult fetched = client.get(url);
      // Checked again because the fetch may have taken seconds: a result that comes in after a
      // stop is neither traced nor posted.
      if (stop_) break;
      FeedParseResult parsed;
      if (fetched.ok) parsed = FeedParser::parse(fetched.body);
      if (trace_) {
        QString line = QStringLiteral("News feed %1: status %2, %3 items").arg(url).arg(fetched.status).arg(parsed.items.size());
        if (!fetched.ok) line += QStringLiteral(" (") + fetched.error + QLatin1Char(')');
        else if (!parsed.ok) line += QStringLiteral(" (") + parsed.error + QLatin1Char(')');
        trace_(line);
      }
      if (!parsed.ok) continue;
      TRssItems batch;
      batch.reserve(parsed.items.size());
      for (TRssItem& item : parsed.items) {
        // An empty headline has nothing to show, and the band could not be sized for it.
        if (item.Title.trimmed().isEmpty() && item.Description.trimmed().isEmpty()) continue;
        // The index is the place in the address list, gaps included: if the second of three feeds
        // fails, the third still carries 2.
        item.FeedIndex = feedIndex;
        item.Shown = false;
        batch.push_back(std::move(item));
      }
      if (batch.empty() || !receiver_) continue;
      // The queued call owns copies of the handler and the batch, so it needs nothing from the
      // worker; Qt discards it if the receiver is destroyed first.
      QMetaObject::invokeMethod(
          receiver_.data(), [handler = onBatch_, batch = std::move(batch)] { handler(batch); }, Qt::QueuedConnection);
    }
  }
  feedUrls_.clear();
  done_ = true;
}

}  // namespace feeds
