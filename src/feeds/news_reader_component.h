#pragma once

#include "headline_list.h"
#include "news_band.h"
#include "rss_reader_thread.h"
#include "saver_package.h"
#include "show_component.h"
#include "user_settings.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>

namespace feeds {

// The news band in the show: starts the reader at its start-up moment when
// the package names feeds and the user has not turned the band off, merges
// the reader's batches, and gives every composed picture item the next
// headline. Before the first batch arrives pictures show no band; when no
// headline is left the band keeps the last one.
class NewsReaderComponent : public show::ShowComponent {
 public:
  using Trace = std::function<void(const QString& line)>;

  NewsReaderComponent(const package::SaverPackage& package, const package::UserSettings& settings, Trace trace = {});
  ~NewsReaderComponent() override;

  void startUp(show::StartUpMoment moment) override;
  void prepareStaticLayers(int index, QSize frameSize, show::StaticLayers& layers) override;
  void closeStep(show::CloseMoment moment) override;

  // The client settings the reader starts with (tests trust their own
  // certificates here).
  void setHttpOptions(const net::HttpOptions& options) { http_ = options; }

  bool readerStarted() const { return reader_ != nullptr; }
  const HeadlineList& headlines() const { return headlines_; }
  const TRssReaderThread* reader() const { return reader_.get(); }

 private:
  void merge(const TRssItems& batch);

  const package::SaverPackage& package_;
  const package::UserSettings& settings_;
  Trace trace_;
  net::HttpOptions http_ = TRssReaderThread::readerHttpOptions();
  HeadlineList headlines_;
  QElapsedTimer sinceStopRequest_;
  QObject receiver_;  // batches arrive on its thread, the user-interface thread
  std::unique_ptr<TRssReaderThread> reader_;
};

}  // namespace feeds
