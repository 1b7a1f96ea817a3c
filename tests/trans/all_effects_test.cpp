#include "effect_frames.h"
#include "effect_table.h"
#include "offline_transition.h"

#include <gtest/gtest.h>

namespace trans {
namespace {

using namespace testing;

// Every effect of the table.
std::vector<int> animatedEffects() {
  std::vector<int> effects;
  for (const EffectEntry& entry : effectTable()) effects.push_back(entry.number);
  return effects;
}

TEST(AllEffects, EveryRowHasARunner) {
  for (const EffectEntry& entry : effectTable()) EXPECT_NE(entry.run, nullptr) << entry.number << " " << entry.name;
}

// Every effect: the first frame shown is not yet the new picture, the last
// one is exactly the new picture, and a skip ends it within one frame.
TEST(AllEffects, FirstFrameDiffersLastIsTheNewPictureSkipEndsWithinAFrame) {
  for (QSize size : {QSize(64, 48), QSize(37, 23)}) {
    const QImage oldFrame = oldPicture(size);
    const QImage newFrame = newPicture(size);
    for (int effect : animatedEffects()) {
      QImage first;
      OfflineTransition whole(oldFrame, newFrame, {effect, 1000, 100, 1});
      const QImage last = whole.run([&](int64_t, const QImage& screen, TransitionFlags&) {
        if (first.isNull()) first = screen.copy();
      });
      EXPECT_SAME_FRAME(last, newFrame) << "effect " << effect;
      EXPECT_FALSE(first == newFrame) << "effect " << effect << ": the first frame is the new picture";
      EXPECT_GT(whole.presentedFrames(), 2) << effect;

      int seen = 0;
      OfflineTransition skipped(oldFrame, newFrame, {effect, 1000, 100, 1});
      const QImage result = skipped.run([&](int64_t, const QImage&, TransitionFlags& flags) {
        if (++seen == 3) flags.TransitionSkip = true;
      });
      EXPECT_SAME_FRAME(result, newFrame) << "effect " << effect;
      EXPECT_EQ(skipped.presentedFrames(), 4) << "effect " << effect;  // three frames, then the final one
    }
  }
}

}  // namespace
}  // namespace trans
