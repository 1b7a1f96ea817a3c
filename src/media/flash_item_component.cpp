/*
 * Runs one Flash item at a time on the shared panel. takeMovieItem reads the movie, replaces the
 * player, places the panel and starts the watch; FlashTimerTimer then reports the end, and
 * CloseAndStopFlash undoes the showing. FlashShown_ and the timer tie these steps together.
 */
#include "flash_item_component.h"

#include "flash_end_watch.h"
#include "frame_composer.h"
#include "panel_placement.h"
#include "swf_header.h"

namespace media {

// commands_ reads environment_.finish, so environment_ must stay declared before it.
FlashItemComponent::FlashItemComponent(Environment environment)
    : environment_(std::move(environment)), commands_(environment_.finish) {
  FlashTimer_.setInterval(FlashEndWatch::kWatchIntervalMs);
  QObject::connect(&FlashTimer_, &QTimer::timeout, [this] { FlashTimerTimer(); });
}

FlashItemComponent::~FlashItemComponent() { FlashTimer_.stop(); }

show::MovieTaking FlashItemComponent::takeMovieItem(const show::MovieItem& item) {
  // Other kinds get the default answer before the current player is touched.
  if (item.kind != slideshow::MovieKind::Flash) return {};
  QString error;
  // A movie that cannot be read is shown as a movie that does not play.
  const QByteArray movie =
      slideshow::FrameComposer::itemBytes(environment_.package, item.index, &error).value_or(QByteArray());
  if (!error.isEmpty() && environment_.log) environment_.log(QStringLiteral("Flash: ") + error);

  if (FlashControl_) {
    FlashControl_->stop();
    // Destroyed before the next player is made, so two never exist together; assignment alone
    // would create the new one first.
    FlashControl_.reset();
  }
  FlashControl_ = environment_.makePlayer ? environment_.makePlayer() : std::make_unique<NullFlashPlayer>();
  FlashControl_->setSound(!(environment_.mute && environment_.mute()));
  FlashControl_->load(movie);

  const QSize natural = SwfHeader::clampedToScreen(SwfHeader::naturalSize(movie), item.screen);
  panelRect_ = PanelPlacement::place(natural, item.screen, item.sizeMode, environment_.random);
  if (environment_.panel) {
    // Cleared before showing, so a picture left in the panel does not appear under this movie.
    environment_.panel->clearFrame();
    environment_.panel->setGeometry(panelRect_);
    environment_.panel->show();
  }
  FlashShown_ = true;
  if (environment_.log) {
    environment_.log(QStringLiteral("Flash: showing item %1, %2 x %3")
                         .arg(item.index)
                         .arg(natural.width())
                         .arg(natural.height()));
  }

  const FlashEndWatch::Showing showing = FlashEndWatch::forDuration(item.duration);
  if (showing.watch) FlashTimer_.start();
  FlashControl_->play();
  return {true, showing.durationFromNowOn};
}

void FlashItemComponent::FlashTimerTimer() {
  // A missing player counts as not playing. With NullFlashPlayer the first tick already reports
  // the end, and itemEnded may be called again every 100 ms until closing.
  if (!FlashEndWatch::ended(FlashShown_, FlashControl_ && FlashControl_->isPlaying())) return;
  // The watch keeps running until the item is closed.
  if (environment_.itemEnded) environment_.itemEnded();
}

void FlashItemComponent::CloseAndStopFlash() {
  // The player is unloaded but kept until the next Flash item replaces it, so a second call only
  // repeats the stop.
  if (FlashControl_) {
    FlashControl_->stop();
    FlashControl_->unload();
  }
  if (environment_.panel) environment_.panel->hide();
  FlashShown_ = false;
  FlashTimer_.stop();
}

}  // namespace media
