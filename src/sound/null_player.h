#pragma once

#include "media_player.h"

#include <QStringList>

namespace sound {

// A player without output for tests: it records what it was asked to play
// and ends the current file when the test says so.
class NullPlayer : public MediaPlayer {
 public:
  bool play(const QString& file) override;
  void close() override;

  // Ends the current file with `result`, as a real player's notice would.
  // False when nothing is playing.
  bool finish(PlayResult result);

  bool playing() const { return playing_; }
  // Every file given to play, in order, and how many closes came.
  const QStringList& played() const { return played_; }
  int closes() const { return closes_; }
  // Files for which play fails (as a file that cannot be opened).
  QStringList refused;

 private:
  QStringList played_;
  int closes_ = 0;
  bool playing_ = false;
};

}  // namespace sound
