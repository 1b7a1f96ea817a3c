/*
 * Builds the optional parts of a show according to the run mode and registers the components with
 * the show. The banner, news and update parts come first, then the music, then the movie players;
 * preview, settings and password modes get none of them. Callbacks keep references to the show,
 * package and settings, so those must outlive this object.
 */
#include "show_subsystems.h"

#include "custom_playlist.h"
#include "exit_banner.h"
#include "flash_item_component.h"
#include "mpv_player.h"
#include "mpv_video_player.h"
#include "music_component.h"
#include "news_reader_component.h"
#include "panel_display.h"
#include "saver_temp_dir.h"
#include "settings_store.h"
#include "qsettings_store.h"
#include "update_feed_component.h"
#include "url_opener.h"
#include "video_item_component.h"

#include <QFileInfo>

namespace shell {

ShowSubsystems::ShowSubsystems(const RunModeChoice& choice, Environment environment)
    : environment_(std::move(environment)) {
  // The lambdas below capture these names by reference. They refer to the owner's objects, not to
  // locals, so the captures stay valid after the constructor returns.
  show::Show& show = environment_.show;
  package::SaverPackage& package = environment_.package;
  const package::UserSettings& settings = environment_.settings;
  const auto& trace = environment_.trace;
  // A hosted saver skips this block but still gets the music and movies below.
  if ((choice.isPresentation() || choice.mode == RunMode::Saver) && !choice.hosted) {
    media::ExitBanner::Environment banner;
    banner.tempDir = platform::GetSaverTempDir();
    banner.screen = environment_.screenArea;
    banner.openUrl = [](const QString& link) { return platform::OpenUrl(link); };
    exitBanner_ = std::make_unique<media::ExitBanner>(package, std::move(banner));
    show.addComponent(*exitBanner_);
    news_ = std::make_unique<feeds::NewsReaderComponent>(package, settings, trace);
    show.addComponent(*news_);
    feeds::UpdateFeedComponent::Environment updates;
    updates.openStore = [] { return package::openUserSettingsStore(); };
    // The inner lambda holds path, extension and command by reference, so it must run before this
    // callback returns.
    updates.addItem = [&show](const QString& path, const QString& extension, const feeds::TUpdateCommand& command) {
      show.AddExternalItem([&](package::SaverPackage& items) {
        feeds::UpdateFeedComponent::appendItem(items, path, extension, command);
      });
    };
    updates.trace = trace;
    updates_ = std::make_unique<feeds::UpdateFeedComponent>(package, settings, std::move(updates));
    show.addComponent(*updates_);
  }
  // Sound plays in the full-screen saver and the presentation only.
  if (choice.isPresentation() || choice.mode == RunMode::Saver) {
    sound::MusicComponent::Environment music;
    music.makePlayer = [] { return std::make_unique<sound::MpvPlayer>(); };
    music.tempDir = [] { return platform::GetSaverTempDir(); };
    // The store is opened anew for each load and lives only for this call; without one the custom
    // playlist is empty.
    music.loadCustomPlaylist = [&package] {
      std::unique_ptr<package::SettingsStore> store = package::openUserSettingsStore();
      if (!store) return QStringList();
      return sound::CustomPlaylist::LoadCustomPlayListNoWindow(*store, package.text(package::kSaverNameText));
    };
    music.fileExists = [](const QString& path) { return QFileInfo(path).isFile(); };
    music.random = &environment_.random;
    music.trace = trace;
    music_ = std::make_unique<sound::MusicComponent>(package, settings, std::move(music));
    show.addComponent(*music_);
  }
  if (choice.showsSlideShow()) createMoviePlayers();
}

// Defined here because the header only forward-declares the component types, and the unique_ptr
// members need them complete to delete them.
ShowSubsystems::~ShowSubsystems() = default;

// The panel lies over the saver window outside its layout, hidden until a
// movie item places it. Made before the presentation toolbar, it stays under it.
void ShowSubsystems::createMoviePlayers() {
  show::Show& show = environment_.show;
  panel_ = new media::PanelDisplay(environment_.window);
  videoPlayer_ = std::make_unique<media::MpvVideoPlayer>();
  // A player that could not be created is only traced; the video component is still made and
  // registered.
  if (!videoPlayer_->valid()) environment_.trace(QStringLiteral("Video: the media player could not be created"));
  const auto itemEnded = [&show] { show.movieItemEnded(); };
  videoItems_ = std::make_unique<media::VideoItemComponent>(
      media::VideoItemComponent::Environment{environment_.package, *videoPlayer_, panel_, environment_.random,
                                             environment_.clock, platform::GetSaverTempDir(), itemEnded,
                                             environment_.trace});
  show.addComponent(*videoItems_);
  media::FlashItemComponent::Environment flash{environment_.package, panel_, environment_.random, {}, itemEnded,
                                               environment_.finishShow, environment_.trace, {}};
  const package::UserSettings& settings = environment_.settings;
  // Mute is looked up at each call, so a change made during the show counts.
  flash.mute = [&settings] { return settings.Mute; };
  flashItems_ = std::make_unique<media::FlashItemComponent>(std::move(flash));
  show.addComponent(*flashItems_);
}

}  // namespace shell
