#pragma once

#include "clock.h"
#include "frame_presenter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace trans {

// Hands frames on to the screen at most once per display refresh. A runner
// presents at its own pace (every millisecond for some); a frame that comes
// sooner than one refresh after the last shown one only adds its changed
// rectangles to the next frame shown. The runners' loops, sleeps and
// durations stay as they are: only what no display would show is dropped.
class RefreshPacedPresenter : public FramePresenter {
 public:
  // `refreshIntervalMs` 0 or below shows every frame.
  RefreshPacedPresenter(FramePresenter& screen, const platform::Clock& clock, double refreshIntervalMs);

  void presentFrame(const QImage& workFrame, const std::vector<EdgeRect>& changed) override;
  bool showsFrameNow() const override;
  // False while a frame is held back: that one is the next refresh's.
  bool showsFrameWithin(int ms) const override;
  // Shows the frame held back last, if any: the transition's last frame
  // always reaches the screen.
  void flush() override;
  bool adoptFrame(QImage& frame, const std::vector<EdgeRect>& changed, std::vector<EdgeRect>& stale) override;
  QImage frameBuffer(QSize size) override { return screen_.frameBuffer(size); }
  // The runner's pause between two frames, through `sleep`: a frame held
  // back is shown when its refresh comes during the pause, so a screen
  // gets the latest frame at every refresh even from a runner whose steps
  // come a little sooner than that. The pause lasts as long as asked.
  void pause(int ms, const std::function<void(int)>& sleep);

  int shownFrames() const { return shownFrames_; }

 private:
  void show(const QImage& workFrame);

  FramePresenter& screen_;
  const platform::Clock& clock_;
  double intervalMs_;
  std::optional<int64_t> lastShownMs_;
  std::vector<EdgeRect> pending_;     // changed since the last shown frame
  std::vector<EdgeRect> adopted_;     // what a frame taken by a flip changed
  const QImage* heldFrame_ = nullptr;  // the runner's work frame, while a frame is held back
  int shownFrames_ = 0;
};

}  // namespace trans
