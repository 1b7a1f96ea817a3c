#pragma once

#include "animation_pacer.h"
#include "clock.h"
#include "picture_animation.h"

#include <QObject>
#include <QTimer>

namespace shell {

// The animation timer of the shown slide (GifTimer): a single-shot system
// timer set for the moment the picture next changes, never sooner than the
// screen's next displayed frame, and off while nothing moves. Each timeout
// runs one tick of the animation.
class AnimationTimer : public QObject {
  Q_OBJECT
 public:
  AnimationTimer(slideshow::PictureAnimation& animation, const platform::Clock& clock, QObject* parent = nullptr);
  // Writes how many frames the ticks drew, and in how long, to the trace.
  ~AnimationTimer() override;

  // The refresh rate of the screen the slides are shown on (0 when unknown).
  void setRefreshRate(double hz) { pacer_ = slideshow::AnimationPacer(hz); }
  // Follows the animation after it started, stopped or ticked.
  void reschedule();
  bool active() const { return timer_->isActive(); }

 private:
  void timeout();

  slideshow::PictureAnimation& animation_;
  const platform::Clock& clock_;
  slideshow::AnimationPacer pacer_;
  QTimer* timer_;
  int ticks_ = 0;
  int64_t firstTickMs_ = 0;
  int64_t lastTickMs_ = 0;
};

}  // namespace shell
