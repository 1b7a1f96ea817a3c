/*
 * Plays one item's sound at a time from a file extracted out of the package. Each load begins with
 * stop(), which closes the player and deletes the file it had, even when the new index turns out
 * to have no sound.
 */
#include "enter_sounds.h"

#include "sound_files.h"

#include <QFile>

namespace sound {

EnterSounds::EnterSounds(const package::SaverPackage& package, std::unique_ptr<MediaPlayer> player,
                         std::function<QString()> tempDir)
    : package_(package), player_(std::move(player)), tempDir_(std::move(tempDir)) {
  // Played once, nobody waits for its end.
  player_->setNotify(false);
}

void EnterSounds::LoadEnterSound(int index) {
  stop();
  if (index < 0 || index >= static_cast<int>(package_.enterSounds.size())) return;
  const QString dir = tempDir_();
  if (dir.isEmpty()) return;
  const QString file = SoundFiles::enterSoundFile(dir, package_.enterSounds[static_cast<size_t>(index)].Ext);
  QFile::remove(file);
  if (!SoundFiles::extract(package_, package_.enterSoundBlock(index), file)) return;
  player_->play(file);
}

void EnterSounds::stop() {
  // Copied before closing, because close() empties the player's file name and the file could then
  // no longer be found for deletion.
  const QString previous = player_->fileName();
  player_->close();
  if (!previous.isEmpty()) QFile::remove(previous);
}

}  // namespace sound
