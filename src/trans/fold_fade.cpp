#include "fold_fade.h"

#include "random.h"

#include <algorithm>
#include <cmath>

namespace trans {

namespace {

int roundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

bool within(double value, int limit) { return value >= 0 && value <= limit; }

// The alpha at position `i` of a gradient `size` long that falls from 255
// at position 0 to 0 at the last one. A band one pixel long has no gradient
// to divide by: its pixel takes 255, the side next to the revealed area.
quint32 fallingAlpha(int i, int size) {
  if (size <= 1) return 255;
  return static_cast<quint32>((int64_t{size - 1 - i} * 255 + size - 2) / (size - 1));  // ceil
}

}  // namespace

void TFoldFade::Init(double startX, double startY, int kind, const QImage& oldImage, const QImage& newImage,
                     double endY, double endX, int64_t durationMs, int bandHeight, int bandWidth, int64_t nowMs) {
  StartX = X = startX;
  StartY = Y = startY;
  EndX = endX;
  EndY = endY;
  Kind = kind;
  OldImage = oldImage;
  NewImage = newImage;
  ClipWidth = newImage.width();
  ClipHeight = newImage.height();
  BandWidth = bandWidth;
  BandHeight = bandHeight;
  Band = QImage(std::max(bandWidth, 0), std::max(bandHeight, 0), QImage::Format_ARGB32);
  SrcRect = {roundEven(startX), roundEven(startY), roundEven(startX + bandWidth), roundEven(startY + bandHeight)};
  DstRect = RawRect = LocalRect = EdgeRect{};
  StartTime = nowMs;
  EndTime = nowMs + durationMs;
  const bool across = kind == 1 || kind == 2;
  const int length = across ? Band.width() : Band.height();
  alphas_.assign(static_cast<size_t>(length), 0);
  for (int i = 0; i < length; ++i) {
    // Kinds 1 and 3 fall from the first column or row, 2 and 4 rise to the last.
    alphas_[static_cast<size_t>(i)] = fallingAlpha(kind == 1 || kind == 3 ? i : length - 1 - i, length) << 24;
  }
}

bool TFoldFade::Step(int64_t t, platform::Random* random) {
  if (t >= EndTime || t < StartTime) return false;
  const double f = static_cast<double>(t - StartTime) / static_cast<double>(EndTime - StartTime);
  X = StartX + (EndX - StartX) * f;
  Y = StartY + (EndY - StartY) * f;
  RawRect = {roundEven(std::min(X, X + BandWidth)), roundEven(std::min(Y, Y + BandHeight)),
             roundEven(std::max(X, X + BandWidth)), roundEven(std::max(Y, Y + BandHeight))};
  LocalRect = {0, 0, RawRect.width(), RawRect.height()};
  SrcRect = RawRect;
  // Clipping moves the matching edge of the band's own rectangle inwards.
  if (SrcRect.left < 0) {
    LocalRect.left -= SrcRect.left;
    SrcRect.left = 0;
  }
  if (SrcRect.top < 0) {
    LocalRect.top -= SrcRect.top;
    SrcRect.top = 0;
  }
  if (SrcRect.right > ClipWidth) {
    LocalRect.right -= SrcRect.right - ClipWidth;
    SrcRect.right = ClipWidth;
  }
  if (SrcRect.bottom > ClipHeight) {
    LocalRect.bottom -= SrcRect.bottom - ClipHeight;
    SrcRect.bottom = ClipHeight;
  }
  // Rounding may make the band a pixel longer than its bitmap.
  LocalRect = LocalRect.clippedTo(Band.width(), Band.height());
  SrcRect.right = SrcRect.left + std::max(LocalRect.width(), 0);
  SrcRect.bottom = SrcRect.top + std::max(LocalRect.height(), 0);
  if ((within(X, ClipWidth) || within(X + BandWidth, ClipWidth)) &&
      (within(Y, ClipHeight) || within(Y + BandHeight, ClipHeight)) && !SrcRect.isEmpty()) {
    DstRect = SrcRect;
    fillBand(random);
  } else {
    SrcRect = DstRect = EdgeRect{};
  }
  return true;
}

void TFoldFade::fillBand(platform::Random* random) {
  const bool across = Kind == 1 || Kind == 2;
  const bool down = Kind == 3 || Kind == 4;
  for (int y = SrcRect.top; y < SrcRect.bottom; ++y) {
    const int j = LocalRect.top + (y - SrcRect.top);
    const auto* from = reinterpret_cast<const quint32*>(NewImage.constScanLine(y)) + SrcRect.left;
    auto* to = reinterpret_cast<quint32*>(Band.scanLine(j)) + LocalRect.left;
    const int count = SrcRect.width();
    if (across) {
      const quint32* alpha = alphas_.data() + LocalRect.left;
      for (int x = 0; x < count; ++x) to[x] = (from[x] & 0x00FFFFFFu) | alpha[x];
    } else if (down) {
      const quint32 alpha = alphas_[static_cast<size_t>(j)];
      for (int x = 0; x < count; ++x) to[x] = (from[x] & 0x00FFFFFFu) | alpha;
    } else {
      for (int x = 0; x < count; ++x) {
        const quint32 alpha = random ? (random->nextU32() & 0xFFu) << 24 : 0;
        to[x] = (from[x] & 0x00FFFFFFu) | alpha;
      }
    }
  }
}

}  // namespace trans
