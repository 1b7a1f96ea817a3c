/*
 * Picks a slide change's effect at random from one effect set and turns a speed into its duration.
 */
#include "transition_choice.h"

#include "effect_table.h"

namespace show {

TransitionChoice chooseTransition(const package::UserSettings& settings, bool userSetEmptied,
                                  const package::TSaverItem* item, platform::Random& random) {
  QByteArray effectSet = userSetEmptied ? QByteArray() : settings.Effect;
  int speed = settings.EffectSpeed;
  // The item's set and speed replace the user's together, even when the user's set was emptied.
  if (item != nullptr && item->EffectSpeed != -1) {
    effectSet = item->Effects;
    speed = item->EffectSpeed;
  }
  return {trans::RandomEffect(effectSet, random), trans::durationForSpeed(speed)};
}

}  // namespace show
