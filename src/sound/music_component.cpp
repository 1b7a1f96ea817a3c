/*
 * Plays the show's music one track after another and passes the items' enter sounds on to their
 * own player. startMusic fixes the list and the playlist's order, and LoadMelody turns an index
 * into a file for the player. The player's end handler leads to SndPlayNotify, which asks the
 * playlist for the next index and calls LoadMelody again. The chain runs on these notices, so a
 * track that doesn't start ends the music. Built-in tracks pass through a temporary file that is
 * removed afterwards; the user's own files are left alone.
 */
#include "music_component.h"

#include "sound_files.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace sound {

MusicComponent::MusicComponent(const package::SaverPackage& package, const package::UserSettings& settings,
                               Environment environment)
    : package_(package),
      settings_(settings),
      environment_(std::move(environment)),
      sndPlay_(environment_.makePlayer()),
      enterSounds_(package, environment_.makePlayer(), environment_.tempDir) {
  // The handler holds `this`, so the component must stay at its address while the player can send
  // notices.
  sndPlay_->setEndHandler([this](PlayResult result) { SndPlayNotify(result); });
}

MusicComponent::~MusicComponent() = default;

void MusicComponent::trace(const QString& line) const {
  if (environment_.trace) environment_.trace(line);
}

void MusicComponent::startUp(show::StartUpMoment moment) {
  if (moment == show::StartUpMoment::StartMusic) startMusic();
}

// The active playlist is fixed here for the run: the user's own list or the
// built-in melodies, cut to one random entry with "PlayOneRandom".
void MusicComponent::startMusic() {
  // The playlist keeps a reference to this source, so a generator from the environment must live
  // as long as the playlist.
  platform::Random& random = environment_.random != nullptr ? *environment_.random : fallbackRandom_;
  custom_ = settings_.UseCustomPlaylist;
  int count = 0;
  if (custom_) {
    customPlaylist_ = environment_.loadCustomPlaylist ? environment_.loadCustomPlaylist() : QStringList();
    if (settings_.PlayOneRandom) {
      const int r = MusicPlaylist::oneRandom(static_cast<int>(customPlaylist_.size()), random);
      if (r >= 0) customPlaylist_ = QStringList{customPlaylist_[r]};
    }
    count = static_cast<int>(customPlaylist_.size());
  } else {
    melodies_ = package_.music;
    if (settings_.PlayOneRandom) {
      const int r = MusicPlaylist::oneRandom(static_cast<int>(melodies_.size()), random);
      // The braced list copies the entry before the vector's old contents go.
      if (r >= 0) melodies_ = {melodies_[static_cast<size_t>(r)]};
    }
    count = static_cast<int>(melodies_.size());
  }
  // Built even when muted, so MelodyCount still answers. A second start gets a fresh shuffle
  // queue.
  playlist_.emplace(count, settings_.ShuffleMelody, settings_.Loop, random);
  if (settings_.Mute) return;
  const int first = playlist_->start();
  if (first >= 0) LoadMelody(first);
}

// The name depends on the folder and the extension alone, so two tracks with the same extension
// share one file.
QString MusicComponent::builtInFile(int index) const {
  if (index < 0 || index >= static_cast<int>(melodies_.size())) return QString();
  const QString dir = environment_.tempDir();
  if (dir.isEmpty()) return QString();
  return SoundFiles::musicFile(dir, melodies_[static_cast<size_t>(index)].Ext);
}

void MusicComponent::LoadMelody(int index) {
  try {
    QString file;
    if (custom_) {
      if (index < 0 || index >= customPlaylist_.size()) return;
      file = customPlaylist_[index];
      // A missing file plays nothing, and with no end notice the music ends.
      if (file.isEmpty() || !environment_.fileExists(file)) return;
    } else {
      if (!playlist_ || !playlist_->valid(index)) return;
      file = builtInFile(index);
      if (file.isEmpty()) return;
      const package::TSaverItem& track = melodies_[static_cast<size_t>(index)];
      // DataOffset counts from the start of the music section: a section at 1000 and an offset of
      // 200 give position 1200.
      const package::DataBlock block{package_.sectionStart(package::Section::Music) + track.DataOffset, track.DataSize,
                                     track.PackedSize};
      if (!SoundFiles::extract(package_, block, file)) return;
    }
    sndPlay_->close();
    sndPlay_->setNotify(true);
    if (sndPlay_->play(file)) trace(QStringLiteral("Music: playing %1 %2").arg(index).arg(QFileInfo(file).fileName()));
  } catch (const std::exception&) {
    // The music ends; the show goes on.
  }
}

void MusicComponent::SndPlayNotify(PlayResult result) {
  if (!playlist_) return;
  trace(QStringLiteral("Music: %1 ended %2").arg(playlist_->MelodyIndex()).arg(QLatin1String(playResultName(result))));
  if (result != PlayResult::Successful) return;
  try {
    // Notices go off before the close; LoadMelody turns them on again for the next file.
    sndPlay_->setNotify(false);
    sndPlay_->close();
    if (!custom_) {
      // Must come before next(), which moves MelodyIndex. A single looping track is removed here
      // too and then extracted again.
      const QString finished = builtInFile(playlist_->MelodyIndex());
      if (!finished.isEmpty()) QFile::remove(finished);
    }
    // With three tracks in plain order, index 2 is followed by 0 when looping, otherwise by -1,
    // and nothing more is loaded.
    const int next = playlist_->next();
    if (next >= 0) LoadMelody(next);
  } catch (const std::exception&) {
  }
}

void MusicComponent::itemShown(int index, int /*screen*/) {
  if (settings_.Mute || index < 0 || index >= static_cast<int>(package_.items.size())) return;
  const int sound = package_.items[static_cast<size_t>(index)].EnterSoundIndex;
  if (sound >= 0) enterSounds_.LoadEnterSound(sound);
}

// FinishScreenSaver: the players stop; the music's file goes unless it is
// one of the user's own.
void MusicComponent::stopping() {
  sndPlay_->setNotify(false);
  // Read before the close, since a player may forget the name then, as NullPlayer does.
  const QString file = sndPlay_->fileName();
  sndPlay_->close();
  if (!custom_ && !file.isEmpty()) QFile::remove(file);
  enterSounds_.stop();
}

void MusicComponent::closeStep(show::CloseMoment moment) {
  if (moment != show::CloseMoment::DeleteSoundFiles) return;
  // Also when the window closed without the show's end (nothing plays on).
  stopping();
  // An earlier stop may have left the player without a file name, so the path is worked out again
  // from the current index.
  if (!custom_ && playlist_ && playlist_->valid(playlist_->MelodyIndex())) {
    const QString file = builtInFile(playlist_->MelodyIndex());
    if (!file.isEmpty()) QFile::remove(file);
  }
}

}  // namespace sound
