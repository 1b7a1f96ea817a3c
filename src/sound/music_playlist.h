#pragma once

#include "random.h"

#include <vector>

namespace sound {

// The order of the music: which track follows which, with or without
// shuffle and repeat. Plain state; the player's owner plays the indices.
class MusicPlaylist {
 public:
  MusicPlaylist(int melodyCount, bool shuffle, bool loop, platform::Random& random);

  // The track to start with: 0, or with shuffle the first of a freshly
  // shuffled order; -1 when there is none.
  int start();
  // After a track played to its end: the next index, or -1 when the music stops.
  int next();

  int MelodyCount() const { return melodyCount_; }
  int MelodyIndex() const { return MelodyIndex_; }
  bool ShuffleDone() const { return ShuffleDone_; }
  const std::vector<int>& ShuffleQueue() const { return ShuffleQueue_; }
  bool valid(int index) const { return index >= 0 && index < melodyCount_; }

  // "PlayOneRandom": the index (uniform) whose entry becomes the only one,
  // or -1 when the list has one entry or none and stays as it is.
  static int oneRandom(int count, platform::Random& random);

 private:
  int nextShuffled();

  int melodyCount_;
  bool shuffle_;
  bool loop_;
  platform::Random& random_;
  int MelodyIndex_ = 0;
  std::vector<int> ShuffleQueue_;
  bool ShuffleDone_ = false;
};

}  // namespace sound
