#pragma once

#include "clock.h"
#include "random.h"
#include "run_mode.h"
#include "saver_package.h"
#include "show.h"
#include "user_settings.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

namespace media {
class ExitBanner;
class FlashItemComponent;
class MpvVideoPlayer;
class PanelDisplay;
class VideoItemComponent;
}  // namespace media

namespace feeds {
class NewsReaderComponent;
class UpdateFeedComponent;
}  // namespace feeds

namespace sound {
class MusicComponent;
}

namespace shell {

// The subsystems the running show takes in each run mode (exit banner, news
// band, update feed, music and enter sounds, video and Flash items): made
// here and registered with the show, so the window only hands over what
// they need from it.
class ShowSubsystems {
 public:
  struct Environment {
    show::Show& show;
    package::SaverPackage& package;
    const package::UserSettings& settings;
    platform::Random& random;
    const platform::Clock& clock;
    QWidget* window;                     // the movie panel lies over it
    std::function<QRect()> screenArea;   // where the exit banner goes
    std::function<void()> finishShow;    // a Flash movie's "quit"
    std::function<void(const QString&)> trace;
  };

  ShowSubsystems(const RunModeChoice& choice, Environment environment);
  ~ShowSubsystems();
  ShowSubsystems(const ShowSubsystems&) = delete;
  ShowSubsystems& operator=(const ShowSubsystems&) = delete;

 private:
  void createMoviePlayers();

  Environment environment_;
  std::unique_ptr<media::ExitBanner> exitBanner_;           // outside the preview only
  std::unique_ptr<feeds::NewsReaderComponent> news_;        // the news band, outside the preview only
  std::unique_ptr<feeds::UpdateFeedComponent> updates_;     // the media update feed, outside the preview only
  // Video and Flash items, in the slide show's modes only. The player
  // outlives the component that drives it.
  media::PanelDisplay* panel_ = nullptr;  // a child of the window
  std::unique_ptr<media::MpvVideoPlayer> videoPlayer_;
  std::unique_ptr<media::VideoItemComponent> videoItems_;
  std::unique_ptr<media::FlashItemComponent> flashItems_;
  std::unique_ptr<sound::MusicComponent> music_;  // music and enter sounds, in the running show only
};

}  // namespace shell
