#pragma once

#include "media_player.h"
#include "saver_package.h"

#include <QString>

#include <functional>
#include <memory>

namespace sound {

// EnterSndPlay: an item's enter sound, played once over the music when the
// item is shown. A new item's sound cuts off the previous one.
class EnterSounds {
 public:
  EnterSounds(const package::SaverPackage& package, std::unique_ptr<MediaPlayer> player,
              std::function<QString()> tempDir);

  // Extracts enter sound `index` and plays it; failures are swallowed.
  void LoadEnterSound(int index);
  // The show ends: the player closes and its file goes.
  void stop();

  MediaPlayer& EnterSndPlay() { return *player_; }

 private:
  const package::SaverPackage& package_;
  std::unique_ptr<MediaPlayer> player_;
  std::function<QString()> tempDir_;
};

}  // namespace sound
