#pragma once

#include "overlay_animation.h"

#include <QRegion>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace overlays {

// The overlays of each screen (up to five, the screens' indices) with the
// time each screen's overlays were last drawn. Entries may be empty.
class OverlayLists {
 public:
  static constexpr int kScreens = 5;
  using List = std::vector<std::unique_ptr<TOverlayAnimation>>;
  using Log = std::function<void(const QString&)>;

  List& list(int screen) { return lists_.at(static_cast<size_t>(screen)); }
  const List& list(int screen) const { return lists_.at(static_cast<size_t>(screen)); }
  // Whether screen `screen` has any overlay.
  bool hasOverlays(int screen) const;
  // Drops every entry whose artwork was not found.
  void dropUninitialized();

  // Draws screen `screen`'s overlays in list order over `target` at `nowMs`
  // (a monotonic time): each gets the time since that screen's previous
  // pass, 0 the first time or when the clock went back. Returns where they drew.
  QRegion pass(QImage& target, int screen, bool live, int64_t nowMs);
  // Where the last pass on `screen` drew.
  QRegion drawnRegion(int screen) const;
  // In how many milliseconds from `now` an overlay of `screen` changes; nullopt: none will by itself.
  std::optional<int64_t> msUntilChange(int screen, const QDateTime& now) const;

  void NotifyOverlays(bool flag);
  // Frees every entry, list by list. A failure is logged as "Err while free
  // overlay: " with its message and ends the freeing.
  void freeAll(const Log& log);

 private:
  std::array<List, kScreens> lists_;
  std::array<std::optional<int64_t>, kScreens> stamps_;
  std::array<QRegion, kScreens> drawn_;
};

}  // namespace overlays
