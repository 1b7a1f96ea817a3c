#pragma once

#include "random.h"
#include "saver_records.h"
#include "user_settings.h"

namespace show {

// The effect and duration of one slide change.
struct TransitionChoice {
  int effect = 0;
  int durationMs = 4000;
};

// The user's effect set and speed, or the item's own when the item has its
// own speed (not −1). `userSetEmptied`: the show has emptied the user's set
// (a show of one item changes by cuts).
TransitionChoice chooseTransition(const package::UserSettings& settings, bool userSetEmptied,
                                  const package::TSaverItem* item, platform::Random& random);

}  // namespace show
