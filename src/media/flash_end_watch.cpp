/*
 * Derives the watch flag and replacement duration: -1 is watched, -2 is not, 5 stays 5.
 */
#include "flash_end_watch.h"

namespace media {

FlashEndWatch::Showing FlashEndWatch::forDuration(int duration) {
  Showing showing;
  showing.watch = duration != kUnwatched;
  if (duration < 0) showing.durationFromNowOn = kOneDaySeconds;
  return showing;
}

}  // namespace media
