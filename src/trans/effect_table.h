#pragma once

#include "random.h"
#include "transition_environment.h"
#include "transition_surface.h"

#include <QByteArray>
#include <QString>

#include <span>
#include <vector>

namespace trans {

// Effect 0 is the hard cut; 1..kEffectCount are the positions in the Effects
// check-list plus one.
constexpr int kEffectCount = 120;

// The routine that draws one family of effects. It loops over frames until
// its pieces are done, a stop is requested or a frame cannot begin; it never
// draws the final complete frame (the driver does).
using EffectRunner = void (*)(TransitionSurface& surface, const TransitionEnvironment& environment, int variant);

// One row of the table of effects.
struct EffectEntry {
  int number;         // 1..kEffectCount
  const char* name;   // the check-list name
  const char* family; // the family the runner draws ("Slides", "Wipes", ...)
  EffectRunner run;   // the family's runner
  int variant;        // passed to the runner; 0 for the families without variants
};

// Every effect, in check-list order (entry i is effect i + 1).
std::span<const EffectEntry> effectTable();

// The row of an effect; nullptr for 0 (the cut) and numbers outside the table.
const EffectEntry* effectEntry(int effect);

// The check-list name of an effect (1..kEffectCount); an empty string otherwise.
QString effectName(int effect);

// The numbers of a family's effects, in order.
std::vector<int> effectsOfFamily(const char* family);

// The transition duration of a speed setting (1 = "Smooth" .. 10 = "Fast").
// The table is not monotonic: speed 6 lasts longer than speed 5. A stored
// speed outside 1..10 has no entry; it is clamped to the nearest valid speed.
int durationForSpeed(int speed);

// One effect drawn uniformly from an effect set (one character per enabled
// effect, its code the effect number); 0, the hard cut, for an empty set.
int RandomEffect(const QByteArray& effectSet, platform::Random& random);

}  // namespace trans
