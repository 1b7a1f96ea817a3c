/*
 * Limits frames to one per refresh interval without losing the changes of those held back.
 * presentFrame() adds a frame's rectangles to pending_ and shows it if it is due, otherwise it
 * stays held. A held frame is shown by pause() or flush(), or is superseded by the next frame that
 * is due, which carries its rectangles too. Both ways of showing, show() and the buffer exchange
 * in adoptFrame(), empty pending_, drop the held frame and restart the interval.
 */
#include "refresh_paced_presenter.h"

#include <algorithm>
#include <cmath>

namespace trans {

namespace {

// Beyond this many held rectangles their bounding box is cheaper to copy
// than to walk.
constexpr size_t kMostHeldRects = 256;

// The list must not be empty, because front() is read first.
EdgeRect boundingBox(const std::vector<EdgeRect>& rects) {
  EdgeRect box = rects.front();
  for (const EdgeRect& rect : rects) {
    box.left = std::min(box.left, rect.left);
    box.top = std::min(box.top, rect.top);
    box.right = std::max(box.right, rect.right);
    box.bottom = std::max(box.bottom, rect.bottom);
  }
  return box;
}

}  // namespace

RefreshPacedPresenter::RefreshPacedPresenter(FramePresenter& screen, const platform::Clock& clock,
                                             double refreshIntervalMs)
    : screen_(screen), clock_(clock), intervalMs_(refreshIntervalMs) {}

void RefreshPacedPresenter::presentFrame(const QImage& workFrame, const std::vector<EdgeRect>& changed) {
  pending_.insert(pending_.end(), changed.begin(), changed.end());
  if (pending_.size() > kMostHeldRects) pending_.assign(1, boundingBox(pending_));
  // Only the address is kept, so the image must stay alive until it is shown; whatever is drawn
  // into it meanwhile shows too.
  heldFrame_ = &workFrame;
  if (showsFrameNow()) show(workFrame);
}

bool RefreshPacedPresenter::showsFrameNow() const {
  // With an interval of 16.67 ms and a frame shown at 1000, one at 1016 is held and one at 1017 is
  // shown.
  return intervalMs_ <= 0 || !lastShownMs_ || double(clock_.nowMs() - *lastShownMs_) >= intervalMs_;
}

bool RefreshPacedPresenter::showsFrameWithin(int ms) const {
  if (intervalMs_ <= 0 || !lastShownMs_) return true;
  if (heldFrame_ != nullptr) return false;
  return double(clock_.nowMs() + std::max(ms, 0) - *lastShownMs_) >= intervalMs_;
}

void RefreshPacedPresenter::flush() {
  if (heldFrame_ != nullptr) show(*heldFrame_);
}

void RefreshPacedPresenter::pause(int ms, const std::function<void(int)>& sleep) {
  const int64_t end = clock_.nowMs() + ms;
  if (heldFrame_ != nullptr && lastShownMs_ && intervalMs_ > 0) {
    // Rounded up, since flush() does not check the interval itself and would otherwise show the
    // frame too early.
    const auto due = *lastShownMs_ + static_cast<int64_t>(std::ceil(intervalMs_));
    if (due < end) {
      if (due > clock_.nowMs()) sleep(static_cast<int>(due - clock_.nowMs()));
      flush();
    }
  }
  // Measured again, because the sleep and the showing above may have used up part of the pause.
  const int64_t left = end - clock_.nowMs();
  if (left > 0) sleep(static_cast<int>(left));
}

bool RefreshPacedPresenter::adoptFrame(QImage& frame, const std::vector<EdgeRect>& changed,
                                       std::vector<EdgeRect>& stale) {
  if (!showsFrameNow()) return false;
  // What the frames held back changed is part of what this one changes.
  // (The list keeps its capacity from frame to frame.)
  adopted_.assign(pending_.begin(), pending_.end());
  adopted_.insert(adopted_.end(), changed.begin(), changed.end());
  if (adopted_.size() > kMostHeldRects) adopted_.assign(1, boundingBox(adopted_));
  // On refusal pending_ is still intact, so a following presentFrame() passes on the held
  // rectangles.
  if (!screen_.adoptFrame(frame, adopted_, stale)) return false;
  lastShownMs_ = clock_.nowMs();
  pending_.clear();
  heldFrame_ = nullptr;
  ++shownFrames_;
  return true;
}

void RefreshPacedPresenter::show(const QImage& workFrame) {
  lastShownMs_ = clock_.nowMs();
  screen_.presentFrame(workFrame, pending_);
  pending_.clear();
  heldFrame_ = nullptr;
  ++shownFrames_;
}

}  // namespace trans
