#pragma once

#include "http_client.h"
#include "rss_item.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

namespace feeds {

// Reads the news feeds once, feed by feed, at low priority. Each feed's
// headlines go to the user-interface thread as one batch (queued on
// `receiver`'s thread, so the worker never waits for it); a feed that cannot
// be fetched or parsed is skipped. A stop request ends a running transfer
// within a poll (50 ms), so closing never waits for a slow server.
class TRssReaderThread : public QThread {
 public:
  using BatchHandler = std::function<void(const TRssItems& batch)>;
  // One trace line per feed fetched: address, status, items.
  using Trace = std::function<void(const QString& line)>;

  TRssReaderThread(QStringList feedUrls, net::HttpOptions http, QObject* receiver, BatchHandler onBatch,
                   Trace trace = {});
  // Asks the worker to stop and waits for it (a poll at most).
  ~TRssReaderThread() override;

  // The package's news feed text: one address per line, blanks trimmed,
  // empty lines dropped.
  static QStringList feedUrlsFromText(const QString& text);
  // The client settings of the reader: the reader's user agent, a 10 s
  // connect and 20 s overall limit, 5 redirects, 2 MiB per document.
  static net::HttpOptions readerHttpOptions();

  void requestStop() { stop_ = true; }
  bool stopRequested() const { return stop_; }
  // The worker went through all feeds (or stopped) and released its client.
  bool Done() const { return done_; }

 protected:
  void run() override;

 private:
  QStringList feedUrls_;
  net::HttpOptions http_;
  QPointer<QObject> receiver_;
  BatchHandler onBatch_;
  Trace trace_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
};

}  // namespace feeds
