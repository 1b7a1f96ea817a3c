#pragma once

#include "enter_sounds.h"
#include "media_player.h"
#include "music_playlist.h"
#include "random.h"
#include "saver_package.h"
#include "show_component.h"
#include "user_settings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sound {

// The sound of the show: the music (SndPlay) from the built-in melodies or
// the user's own playlist, and the items' enter sounds (EnterSndPlay). It
// joins the show in the full-screen saver and the presentation only.
class MusicComponent : public show::ShowComponent {
 public:
  struct Environment {
    std::function<std::unique_ptr<MediaPlayer>()> makePlayer;
    std::function<QString()> tempDir;                   // the private temporary folder, with a separator
    std::function<QStringList()> loadCustomPlaylist;     // LoadCustomPlayListNoWindow
    std::function<bool(const QString&)> fileExists;
    platform::Random* random = nullptr;                  // shuffle and the one random track
    std::function<void(const QString&)> trace;
  };

  // `package` and `settings` are read when the music starts: they may be
  // filled after construction.
  MusicComponent(const package::SaverPackage& package, const package::UserSettings& settings, Environment environment);
  ~MusicComponent() override;

  void startUp(show::StartUpMoment moment) override;
  void itemShown(int index, int screen) override;
  void stopping() override;
  void closeStep(show::CloseMoment moment) override;

  // Starts the music, unless "Mute" is on.
  void startMusic();
  // Plays track `index` of the active playlist.
  void LoadMelody(int index);
  // The end of a track: only a successful one moves the music on.
  void SndPlayNotify(PlayResult result);

  bool usesCustomPlaylist() const { return custom_; }
  const QStringList& CustomPlaylist() const { return customPlaylist_; }
  int MelodyCount() const { return playlist_ ? playlist_->MelodyCount() : 0; }
  int MelodyIndex() const { return playlist_ ? playlist_->MelodyIndex() : -1; }
  MediaPlayer& SndPlay() { return *sndPlay_; }
  EnterSounds& enterSounds() { return enterSounds_; }

 private:
  QString builtInFile(int index) const;
  void trace(const QString& line) const;

  const package::SaverPackage& package_;
  const package::UserSettings& settings_;
  Environment environment_;
  platform::Random fallbackRandom_;
  std::unique_ptr<MediaPlayer> sndPlay_;
  EnterSounds enterSounds_;
  std::optional<MusicPlaylist> playlist_;
  bool custom_ = false;
  QStringList customPlaylist_;
  std::vector<package::TSaverItem> melodies_;  // the built-in list, after "PlayOneRandom"
};

}  // namespace sound
