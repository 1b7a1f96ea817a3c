#pragma once

#include <cstdint>
#include <limits>

namespace slideshow {

// The shortest slide is one second; the longest is what the slide timer can
// count in milliseconds (about 24 days), so a watched movie's day (86400 s)
// fits. The configuration box's spin box offers only 1–1000 s, but an item's
// Duration and a stored "Seconds" may be longer.
constexpr int kMinSlideSeconds = 1;
constexpr int kMaxSlideSeconds = std::numeric_limits<int>::max() / 1000;
// The slide timer's interval before the show starts.
constexpr int kInitialSlideIntervalMs = 5000;
// Desktop start, Next, Back and Play: the next item comes at once.
constexpr int kImmediateIntervalMs = 1;
// The watchdog lets a slide timer be this late before it fires it itself.
constexpr int kWatchdogSlackMs = 100;

// The slide interval in milliseconds: "Seconds" × 1000, or the item's
// Duration × 1000 when that is > 0 (pass −1 when there is no item).
// Seconds of 0 or less give 1 s; anything above kMaxSlideSeconds gives the
// timer's longest whole-second interval.
int slideIntervalMs(int64_t seconds, int64_t itemDuration);

// The interval of the first slide timer of the show: 1 ms with desktop
// start (the first item then comes in with a transition right after the
// desktop picture), else the slide interval of the item shown first.
int showStartIntervalMs(bool desktopStart, int64_t seconds, int64_t firstItemDuration);

// Some systems lose timer messages: there each animation tick checks the
// slide timer. True for Windows 95, 98 and 98 SE (version codes 0–2) and
// for a system whose version is unknown (−1); Windows ME (3) keeps its timers.
bool timerWatchdogApplies(int osVersionId);

// The watchdog's decision: the timer is enabled, has been started, and is
// more than interval + 100 ms late (either way round, so that a clock jump
// backwards does not stall the show).
bool timerWatchdogDue(bool timerEnabled, bool started, int64_t slideTimerStartMs, int intervalMs, int64_t nowMs);

}  // namespace slideshow
