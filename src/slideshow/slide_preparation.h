#pragma once

#include "frame_composer.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <utility>
#include <vector>

namespace slideshow {

// What composing an item for a screen needs, taken on the user-interface
// thread when the composition is asked for.
struct SlideJob {
  int index = -1;
  int screen = 0;
  QSize screenSize;
  QImage background;  // the screen's background (shared, never written while a worker reads it)
  int itemCount = 0;
  uint32_t seed = 0;  // the composition's random choices (placement) come from it

  // Whether a composition for `job` is also one for this: the same item on
  // the same screen, size, background and item count.
  bool sameSlide(const SlideJob& job) const;
};

// One item composed for one screen, with the traces of its steps.
struct PreparedSlide {
  SlideJob job;
  std::optional<ComposedFrame> frame;
  bool read = false;  // the item's bytes were read (a failed composition still takes its screen's turn)
  QString error;      // why there is no frame
  std::vector<std::pair<const char*, int64_t>> marks;  // step text and its duration in ms
};

// The next slide composed ahead of its time on a worker thread. At most one
// preparation is wanted at a time; one that is no longer wanted finishes on
// its own and its result is dropped, so the user-interface thread never waits
// for a slide it will not show.
class SlidePreparation {
 public:
  using Compose = std::function<PreparedSlide(const SlideJob&)>;

  SlidePreparation() = default;
  ~SlidePreparation();
  SlidePreparation(const SlidePreparation&) = delete;
  SlidePreparation& operator=(const SlidePreparation&) = delete;

  // Starts composing `job` on a worker; a preparation under way is dropped.
  // False when no worker could start.
  bool start(SlideJob job, Compose compose);
  // The prepared slide when it is the one `wanted` stands for (waiting for
  // the worker if it has not finished yet); otherwise the preparation is
  // dropped and nullopt returned.
  std::optional<PreparedSlide> take(const SlideJob& wanted);
  void discard();
  // Returns once no worker runs any more (before what they read changes).
  void waitForWorkers();
  // The item being prepared, −1 for none.
  int preparedIndex() const { return job_ ? job_->index : -1; }

 private:
  void reap();

  std::optional<SlideJob> job_;
  std::future<PreparedSlide> result_;
  std::vector<std::future<PreparedSlide>> dropped_;  // still running, their results unwanted
};

}  // namespace slideshow
