#pragma once

#include <optional>

namespace media {

// Whether a Flash item's end is watched, and what its Duration becomes.
// Duration −2 means "do not watch" for the first showing only: every
// negative Duration is replaced by one day, so later showings are watched
// and the end of the movie, not the slide time, decides.
class FlashEndWatch {
 public:
  static constexpr int kUnwatched = -2;
  static constexpr int kOneDaySeconds = 86400;
  static constexpr int kWatchIntervalMs = 100;

  struct Showing {
    bool watch = false;
    std::optional<int> durationFromNowOn;
  };

  static Showing forDuration(int duration);

  // One tick of the watch: the movie is on screen and its player has stopped.
  static bool ended(bool shown, bool playing) { return shown && !playing; }
};

}  // namespace media
