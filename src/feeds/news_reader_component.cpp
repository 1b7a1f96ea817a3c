#include "news_reader_component.h"

#include "windows1252.h"

namespace feeds {

NewsReaderComponent::NewsReaderComponent(const package::SaverPackage& package, const package::UserSettings& settings,
                                         Trace trace)
    : package_(package), settings_(settings), trace_(std::move(trace)) {}

// The reader goes before the receiver of its batches. How long it took to
// end after the stop request is traced: a slow server must not hold the close.
NewsReaderComponent::~NewsReaderComponent() {
  if (!reader_) return;
  if (!sinceStopRequest_.isValid()) sinceStopRequest_.start();
  reader_.reset();
  if (trace_) trace_(QStringLiteral("News reader ended %1 ms after the stop request").arg(sinceStopRequest_.elapsed()));
}

void NewsReaderComponent::startUp(show::StartUpMoment moment) {
  if (moment != show::StartUpMoment::StartNewsReader || reader_ || settings_.DisableRSS) return;
  const QStringList urls = TRssReaderThread::feedUrlsFromText(
      package::fromWindows1252(package_.texts[package::kNewsFeedsText]));
  if (urls.isEmpty()) return;
  headlines_ = HeadlineList(package_.header.RssOrder != 0);
  reader_ = std::make_unique<TRssReaderThread>(
      urls, http_, &receiver_, [this](const TRssItems& batch) { merge(batch); }, trace_);
  reader_->start(QThread::LowPriority);
}

void NewsReaderComponent::merge(const TRssItems& batch) {
  if (!reader_ || reader_->stopRequested()) return;
  headlines_.merge(batch);
}

void NewsReaderComponent::prepareStaticLayers(int, QSize frameSize, show::StaticLayers& layers) {
  if (!reader_) return;
  TRssItem item;
  if (!headlines_.GetNextItem(item)) return;
  const NewsBand band(NewsBandSettings::fromHeader(package_.header));
  QStringList lines;
  if (band.render(item, frameSize, layers.newsBackground, layers.newsText, &lines) && trace_)
    trace_(QStringLiteral("News band shows: ") + lines.join(QStringLiteral(" / ")));
}

void NewsReaderComponent::closeStep(show::CloseMoment moment) {
  // The worker is only asked to stop here; it notices within a poll and the
  // window never waits for it.
  if (moment != show::CloseMoment::StopWorkers || !reader_) return;
  sinceStopRequest_.start();
  reader_->requestStop();
}

}  // namespace feeds
