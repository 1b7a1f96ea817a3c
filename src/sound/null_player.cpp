/*
 * Records plays and closes, and sends an end notice only through finish.
 */
#include "null_player.h"

namespace sound {

bool NullPlayer::play(const QString& file) {
  setFileName(file);
  played_.append(file);
  playing_ = !refused.contains(file);
  return playing_;
}

void NullPlayer::close() {
  ++closes_;
  playing_ = false;
  setFileName(QString());
}

bool NullPlayer::finish(PlayResult result) {
  if (!playing_) return false;
  // Cleared before the notice, because the handler may call play and set it again.
  playing_ = false;
  deliverEnd(result);
  return true;
}

}  // namespace sound
