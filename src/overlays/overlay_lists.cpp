/*
 * Holds the overlays of each screen and walks them to draw, notify, time and free them. pass
 * stores its time and the area drawn, which the next pass and drawnRegion rely on. Null entries
 * are skipped, and screen numbers are checked before use, because list would throw on a bad one.
 */
#include "overlay_lists.h"

#include <algorithm>
#include <exception>

namespace overlays {

bool OverlayLists::hasOverlays(int screen) const {
  if (screen < 0 || screen >= kScreens) return false;
  const List& entries = list(screen);
  return std::any_of(entries.begin(), entries.end(), [](const auto& entry) { return entry != nullptr; });
}

void OverlayLists::dropUninitialized() {
  for (List& entries : lists_) {
    for (auto& entry : entries) {
      if (entry && !entry->Initialized()) entry.reset();
    }
  }
}

QRegion OverlayLists::pass(QImage& target, int screen, bool live, int64_t nowMs) {
  if (screen < 0 || screen >= kScreens) return QRegion();
  const auto index = static_cast<size_t>(screen);
  const std::optional<int64_t>& stamp = stamps_[index];
  // The upper bound keeps the later cast to int in range. A stamp of 1000 and a nowMs of 1040 give
  // 40.
  const int64_t elapsed = stamp ? std::clamp<int64_t>(nowMs - *stamp, 0, INT32_MAX) : 0;
  const int screenKind = screen == 0 ? 1 : screen == 1 ? 2 : 3;
  QRegion drawn;
  for (auto& entry : lists_[index]) {
    if (!entry) continue;
    entry->Draw(target, live, screenKind, static_cast<int>(elapsed));
    drawn += entry->drawnRect().intersected(target.rect());
  }
  stamps_[index] = nowMs;
  drawn_[index] = drawn;
  return drawn;
}

QRegion OverlayLists::drawnRegion(int screen) const {
  return screen >= 0 && screen < kScreens ? drawn_[static_cast<size_t>(screen)] : QRegion();
}

std::optional<int64_t> OverlayLists::msUntilChange(int screen, const QDateTime& now) const {
  if (screen < 0 || screen >= kScreens) return std::nullopt;
  std::optional<int64_t> soonest;
  for (const auto& entry : list(screen)) {
    if (!entry) continue;
    const int64_t wait = entry->msUntilChange(now);
    // A negative wait means no change of its own and is left out: −1 and 500 give 500, −1 alone
    // gives nullopt.
    if (wait >= 0) soonest = soonest ? std::min(*soonest, wait) : wait;
  }
  return soonest;
}

void OverlayLists::NotifyOverlays(bool flag) {
  for (List& entries : lists_) {
    for (auto& entry : entries) {
      if (entry) entry->Notify(flag);
    }
  }
}

void OverlayLists::freeAll(const Log& log) {
  try {
    for (List& entries : lists_) {
      for (auto& entry : entries) entry.reset();
      entries.clear();
    }
  } catch (const std::exception& error) {
    if (log) log(QStringLiteral("Err while free overlay: ") + QString::fromLocal8Bit(error.what()));
  }
  // Runs after a failure too, so drawnRegion is empty again and the next pass starts with an
  // elapsed time of 0.
  drawn_ = {};
  stamps_ = {};
}

}  // namespace overlays
