#pragma once

#include "random.h"

#include <QByteArray>
#include <QString>

namespace trans {

// Effect 0 is the hard cut; 1..120 are the positions in the Effects
// check-list plus one.
constexpr int kEffectCount = 120;

// The check-list name of an effect (1..120); an empty string otherwise.
QString effectName(int effect);

// The routine that draws a family of effects.
enum class Runner {
  None,  // no runner: numbers outside 1..120
  Cut,
  Slides,
  Wipes,
  LineDrop,
  BoxOut,
  BoxIn,
  Ellipses,
  Shapes,
  RandomReveal,
  Spiral,
  Zooms,
  Fade,
  FadeUnfold,
};

struct RunnerChoice {
  Runner runner = Runner::None;
  int variant = 0;  // passed to the runner; 0 for the runners without variants
};

RunnerChoice runnerFor(int effect);

// The transition duration of a speed setting (1 = "Smooth" .. 10 = "Fast").
// The table is not monotonic: speed 6 lasts longer than speed 5. A stored
// speed outside 1..10 has no entry; it is clamped to the nearest valid speed.
int durationForSpeed(int speed);

// One effect drawn uniformly from an effect set (one character per enabled
// effect, its code the effect number); 0, the hard cut, for an empty set.
int RandomEffect(const QByteArray& effectSet, platform::Random& random);

}  // namespace trans
