#include "music_playlist.h"

#include <utility>

namespace sound {

MusicPlaylist::MusicPlaylist(int melodyCount, bool shuffle, bool loop, platform::Random& random)
    : melodyCount_(melodyCount < 0 ? 0 : melodyCount), shuffle_(shuffle), loop_(loop), random_(random) {}

int MusicPlaylist::start() {
  MelodyIndex_ = shuffle_ ? nextShuffled() : 0;
  return valid(MelodyIndex_) ? MelodyIndex_ : -1;
}

int MusicPlaylist::next() {
  if (shuffle_) {
    MelodyIndex_ = nextShuffled();
  } else {
    MelodyIndex_ = MelodyIndex_ + 1;
    if (MelodyIndex_ >= melodyCount_ && loop_) MelodyIndex_ = 0;
  }
  return valid(MelodyIndex_) ? MelodyIndex_ : -1;
}

// An empty queue is refilled with every index in a new order, unless a
// pass without repeat has ended; tracks are taken from its end.
int MusicPlaylist::nextShuffled() {
  if (ShuffleQueue_.empty() && !ShuffleDone_) {
    for (int i = 0; i < melodyCount_; ++i) ShuffleQueue_.push_back(i);
    for (int j = 0; j < melodyCount_; ++j) {
      std::swap(ShuffleQueue_[static_cast<size_t>(j)], ShuffleQueue_[static_cast<size_t>(random_.below(melodyCount_))]);
    }
  }
  if (ShuffleQueue_.empty()) return -1;
  const int index = ShuffleQueue_.back();
  ShuffleQueue_.pop_back();
  if (ShuffleQueue_.empty() && !loop_) ShuffleDone_ = true;
  return index;
}

int MusicPlaylist::oneRandom(int count, platform::Random& random) {
  return count > 1 ? random.below(count) : -1;
}

}  // namespace sound
