#pragma once

// Shared by the reveal effects' tests: distinct old and new pictures, runs
// that record every presented frame, and frame checks with a readable
// first difference.
#include "effect_frames.h"
#include "offline_transition.h"
#include "transition_flags.h"

#include <QImage>

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace trans::reveal_test {

using testing::at;
using testing::newPicture;
using testing::oldPicture;
using testing::picture;

// What a pixel of an expected frame shows. Either: the pixel's centre lies
// exactly on a shape's outline, where the fill rule decides.
enum class Expect { Old, New, Either };
using Classifier = std::function<Expect(int x, int y)>;

// "" when `screen` shows the old picture where `expect` says Old and the new
// one where it says New; else the first pixel that does not.
inline std::string frameFault(const QImage& screen, const Classifier& expect) {
  if (screen.isNull()) return "no frame";
  const QSize size = screen.size();
  const QImage oldFrame = oldPicture(size);
  const QImage newFrame = newPicture(size);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      const Expect e = expect(x, y);
      const QRgb shown = at(screen, x, y);
      const bool ok = e == Expect::Either ? (shown == at(oldFrame, x, y) || shown == at(newFrame, x, y))
                                          : shown == at(e == Expect::New ? newFrame : oldFrame, x, y);
      if (!ok) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") should be " +
               (e == Expect::New ? "new" : (e == Expect::Old ? "old" : "old or new"));
      }
    }
  }
  return {};
}

inline Classifier allOld() {
  return [](int, int) { return Expect::Old; };
}

struct Shown {
  int64_t elapsedMs = 0;
  QImage screen;
};

// Every frame presented by `effect`, the driver's final frame included.
inline std::vector<Shown> framesOf(int effect, QSize size, int durationMs, double fps, uint32_t seed = 1) {
  std::vector<Shown> frames;
  OfflineTransition transition(oldPicture(size), newPicture(size), {effect, durationMs, fps, seed});
  transition.run([&](int64_t elapsed, const QImage& screen, TransitionFlags&) {
    frames.push_back({elapsed, screen.copy()});
  });
  return frames;
}

// The first `count` frames of `effect`; the run stops after them.
inline std::vector<Shown> firstFrames(int effect, QSize size, int durationMs, double fps, int count) {
  std::vector<Shown> frames;
  OfflineTransition transition(oldPicture(size), newPicture(size), {effect, durationMs, fps, 1});
  transition.run([&](int64_t elapsed, const QImage& screen, TransitionFlags& flags) {
    if (static_cast<int>(frames.size()) < count) frames.push_back({elapsed, screen.copy()});
    if (static_cast<int>(frames.size()) >= count) {
      flags.SkipFinalFrame = true;
      flags.TransitionAbort = true;
    }
  });
  return frames;
}

// The frame `effect` presents exactly `atMs` after its start (a null image
// when no frame falls on that moment). Copies that one frame only.
inline QImage frameAt(int effect, QSize size, int durationMs, double fps, int64_t atMs) {
  OfflineTransition transition(oldPicture(size), newPicture(size), {effect, durationMs, fps, 1});
  QImage shown;
  transition.run([&](int64_t elapsed, const QImage& screen, TransitionFlags& flags) {
    if (elapsed < atMs) return;
    if (elapsed == atMs) shown = screen.copy();
    flags.SkipFinalFrame = true;
    flags.TransitionAbort = true;
  });
  return shown;
}

// Side of the point (px, py) against the line a → b, in units of 1/4 pixel²
// (pixel centres are at half coordinates): > 0 left, < 0 right, 0 on it.
inline int64_t side(int64_t ax, int64_t ay, int64_t bx, int64_t by, int px, int py) {
  return (bx - ax) * (2 * int64_t{py} + 1 - 2 * ay) - (by - ay) * (2 * int64_t{px} + 1 - 2 * ax);
}

// Where the centre of pixel (x, y) lies against the triangle: inside, outside or on its outline.
inline Expect triangleAt(int x1, int y1, int x2, int y2, int x3, int y3, int x, int y) {
  const int64_t a = side(x1, y1, x2, y2, x, y);
  const int64_t b = side(x2, y2, x3, y3, x, y);
  const int64_t c = side(x3, y3, x1, y1, x, y);
  if ((a > 0 && b > 0 && c > 0) || (a < 0 && b < 0 && c < 0)) return Expect::New;
  const bool hasPositive = a > 0 || b > 0 || c > 0;
  const bool hasNegative = a < 0 || b < 0 || c < 0;
  return hasPositive && hasNegative ? Expect::Old : Expect::Either;
}

// The same against the ellipse inscribed in a rectangle.
inline Expect ellipseAt(double left, double top, double right, double bottom, int x, int y) {
  const double rx = (right - left) / 2;
  const double ry = (bottom - top) / 2;
  if (rx <= 0 || ry <= 0) return Expect::Old;
  const double u = (x + 0.5 - (left + right) / 2) / rx;
  const double v = (y + 0.5 - (top + bottom) / 2) / ry;
  const double d = u * u + v * v;
  if (std::abs(d - 1) < 1e-9) return Expect::Either;
  return d < 1 ? Expect::New : Expect::Old;
}

// Combines expectations of several shapes: new when any says new.
inline Expect anyOf(std::initializer_list<Expect> parts) {
  bool either = false;
  for (Expect e : parts) {
    if (e == Expect::New) return Expect::New;
    if (e == Expect::Either) either = true;
  }
  return either ? Expect::Either : Expect::Old;
}

}  // namespace trans::reveal_test
