/*
 * Computes where a picture lands on a screen, as integer rectangles that may reach beyond its
 * edges. placePicture picks the rule by mode: the plain fit and fill cases halve whole numbers
 * around the screen's centre, the natural-size ones only shift the picture, and the rest go
 * through fitRect, which rounds a double. The two ways of rounding can differ by a pixel or two
 * for the same picture.
 */
#include "placement.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace slideshow {
namespace {

// Rounds to the nearest integer with halves to even, as the fitting rules ask.
int roundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// A 1000 × 1000 picture on 1920 × 1080 has the smaller aspect: fitting keeps the height and gives
// 1080 × 1080 at left 420, filling keeps the width and gives 1920 × 1920 at top -420.
QRect aspectRect(int W, int H, int w, int h, bool fill) {
  int width = W;
  int height = H;
  if (W != 0 && H != 0 && w != 0 && h != 0) {
    const double picture = static_cast<double>(w) / h;
    const double screen = static_cast<double>(W) / H;
    if (fill ? picture <= screen : picture >= screen) {
      height = roundHalfEven(static_cast<double>(W) * h / w);
    } else {
      width = roundHalfEven(static_cast<double>(H) * w / h);
    }
  }
  return QRect((W - width) / 2, (H - height) / 2, width, height);
}

QRect fromEdges(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
               static_cast<int>(bottom - top));
}

// Natural size at a random place: a picture larger than the screen gets a
// non-positive offset, so a random part of it shows.
QRect naturalAtRandom(QSize screen, QSize picture, platform::Random& random) {
  const int dx = screen.width() - picture.width();
  const int dy = screen.height() - picture.height();
  int x = random.below(std::abs(dx));
  int y = random.below(std::abs(dy));
  if (dx <= 0) x = -x;
  if (dy <= 0) y = -y;
  return QRect(QPoint(x, y), picture);
}

}  // namespace

QRect fitRect(int W, int H, int w, int h) { return aspectRect(W, H, w, h, false); }
QRect fillRect(int W, int H, int w, int h) { return aspectRect(W, H, w, h, true); }

QRect placePicture(int mode, QSize screen, QSize picture, platform::Random& random) {
  const int64_t W = screen.width();
  const int64_t H = screen.height();
  const int64_t w = picture.width();
  const int64_t h = picture.height();
  const bool fitsScreen = w <= W && h <= H;
  // Leaving here also keeps the divisions by w and h below from dividing by zero.
  if (w <= 0 || h <= 0) return QRect(QPoint(0, 0), screen);

  switch (mode) {
    case kSizeStretch:
      return QRect(QPoint(0, 0), screen);
    case kSizeFit:
      // The height is the tighter limit here. A 102 × 100 picture on 1920 × 1080 gives 102 * 1080
      // / 100 = 1101, half 550 and edges 410 and 1510: the width is twice the half, so it is even.
      if (static_cast<double>(W) / w > static_cast<double>(H) / h) {
        const int64_t half = (w * H / h) / 2;
        return fromEdges(W / 2 - half, 0, W / 2 + half, H);
      } else {
        const int64_t half = (h * W / w) / 2;
        return fromEdges(0, H / 2 - half, W, H / 2 + half);
      }
    case kSizeFill:
      // The reverse of kSizeFit: the side needing the larger scale is met, and the other may run
      // past the screen.
      if (static_cast<double>(W) / w >= static_cast<double>(H) / h) {
        const int64_t half = (h * W / w) / 2;
        return fromEdges(0, H / 2 - half, W, H / 2 + half);
      } else {
        const int64_t half = (w * H / h) / 2;
        return fromEdges(W / 2 - half, 0, W / 2 + half, H);
      }
    case kSizeNaturalCentred:
      return QRect(QPoint(static_cast<int>((W - w) / 2), static_cast<int>((H - h) / 2)), picture);
    case kSizeFitBigCentred:
      if (fitsScreen) return QRect(QPoint(static_cast<int>((W - w) / 2), static_cast<int>((H - h) / 2)), picture);
      return fitRect(screen.width(), screen.height(), picture.width(), picture.height());
    case kSizeNaturalRandom:
      return naturalAtRandom(screen, picture, random);
    case kSizeFitBigRandom:
      if (fitsScreen) return naturalAtRandom(screen, picture, random);
      break;
    default:
      break;
  }
  // Every other code, and a too-large picture in mode 5: fitted, then moved
  // to a random place inside the free band.
  QRect rect = fitRect(screen.width(), screen.height(), picture.width(), picture.height());
  // A fitted width of 1080 on 1920 has left = 420, so the draw is over 840, the whole free width.
  // An axis without a band stays put.
  if (rect.left() > 0) rect.moveLeft(random.below(2 * rect.left()));
  if (rect.top() > 0) rect.moveTop(random.below(2 * rect.top()));
  return rect;
}

}  // namespace slideshow
