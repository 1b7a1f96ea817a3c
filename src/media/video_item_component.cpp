#include "video_item_component.h"

#include "extraction.h"
#include "panel_placement.h"
#include "placement.h"

#include <QFile>
#include <QFileInfo>

namespace media {

VideoItemComponent::VideoItemComponent(Environment environment) : environment_(std::move(environment)) {
  VideoPlayer::Events events;
  events.sized = [this](QSize natural) { videoSized(natural); };
  events.frame = [this](const QImage& frame) {
    if (!VideoPlaying_) return;
    ++pictures_;
    if (environment_.panel) environment_.panel->setFrame(frame);
  };
  events.ended = [this](sound::PlayResult result) { MPlayNotify(result); };
  environment_.player.setEvents(std::move(events));
}

VideoItemComponent::~VideoItemComponent() {
  closeVideo();
  environment_.player.setEvents({});
}

bool VideoItemComponent::writeItemFile(int index, const QString& target) const {
  const package::SaverPackage& package = environment_.package;
  const QString external =
      index < static_cast<int>(package.extraItems.size()) ? package.extraItems[size_t(index)].ExternalFile : QString();
  if (!external.isEmpty()) return package::CopyWholeFile(external, target);
  const package::DataBlock block = package.itemBlock(index);
  if (!package.blockInsidePackage(block)) return false;
  return package::ExtractToFile(package.filePath, target, block.compressed(), block.size, block.packedSize,
                                block.position);
}

show::MovieTaking VideoItemComponent::takeMovieItem(const show::MovieItem& item) {
  if (item.kind != slideshow::MovieKind::Video) return {};
  closeVideo();
  const QByteArray ext = environment_.package.items[size_t(item.index)].Ext;
  fileName_ = environment_.tempDir + QStringLiteral("SSIMG") + QString::fromLatin1(ext);
  single_ = item.onlyItem;
  sizeMode_ = item.sizeMode;
  screen_ = item.screen;
  VideoPlaying_ = true;
  if (environment_.tempDir.isEmpty() || !writeItemFile(item.index, fileName_)) {
    if (environment_.log) environment_.log(QStringLiteral("Video: item %1 cannot be written").arg(item.index));
    // Played as a file that cannot be opened: it ends as failed.
    QFile::remove(fileName_);
  }
  placed_ = false;
  pictures_ = 0;
  playStartMs_ = environment_.clock.nowMs();
  if (environment_.panel) environment_.panel->clearFrame();
  startPlaying();
  return {true, std::nullopt};
}

// Played again (the one item loops), the video keeps its panel.
void VideoItemComponent::startPlaying() {
  if (environment_.log) environment_.log(QStringLiteral("Video: playing ") + QFileInfo(fileName_).fileName());
  environment_.player.play(fileName_, environment_.package.header.MuteVideos);
}

// The panel is placed once per showing, when the player knows the size.
void VideoItemComponent::videoSized(QSize natural) {
  if (!VideoPlaying_ || placed_) return;
  placed_ = true;
  panelRect_ = PanelPlacement::place(natural, screen_, sizeMode_, environment_.random);
  QSize output = panelRect_.size();
  // A panel one pixel larger than the video shows it unscaled, with a black edge.
  if (output == natural + QSize(1, 1)) output = natural;
  // Stretched, the video covers the whole panel whatever its shape; in every
  // other mode the panel has the video's shape already.
  environment_.player.setKeepAspect(sizeMode_ != slideshow::kSizeStretch);
  environment_.player.setOutputSize(output);
  if (environment_.panel) {
    environment_.panel->setGeometry(panelRect_);
    environment_.panel->show();
  }
}

void VideoItemComponent::MPlayNotify(sound::PlayResult result) {
  if (environment_.log) environment_.log(QStringLiteral("Video: ended ") + QString::fromLatin1(sound::playResultName(result)));
  if (!VideoPlaying_) return;
  try {
    if (result == sound::PlayResult::Successful && single_) {
      startPlaying();  // the one item loops
      return;
    }
    if (result == sound::PlayResult::Failed && single_) {
      // Playing the one item again would fail again at once: the background stays.
      closeVideo();
      return;
    }
    if (result != sound::PlayResult::Successful && result != sound::PlayResult::Failed) return;
    closeVideo();
    if (environment_.itemEnded) environment_.itemEnded();
  } catch (...) {
    // The end handler never stops the show; the next timer event goes on.
  }
}

void VideoItemComponent::closeStep(show::CloseMoment moment) {
  if (moment == show::CloseMoment::DeleteSoundFiles) closeVideo();
}

void VideoItemComponent::closeVideo() {
  if (!VideoPlaying_ && fileName_.isEmpty()) return;
  if (VideoPlaying_ && environment_.log) {
    // How smoothly it ran: the pictures shown over the time the item was on screen.
    environment_.log(QStringLiteral("Video: %1 pictures in %2 ms")
                         .arg(pictures_)
                         .arg(environment_.clock.nowMs() - playStartMs_));
  }
  VideoPlaying_ = false;
  environment_.player.close();
  environment_.player.setOutputSize({});
  if (environment_.panel) {
    environment_.panel->hide();
    environment_.panel->clearFrame();
  }
  if (!fileName_.isEmpty()) QFile::remove(fileName_);
  fileName_.clear();
}

}  // namespace media
