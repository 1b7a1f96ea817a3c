#pragma once

#include "edge_rect.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace platform {
class Random;
}

namespace trans {

// The soft edge of a wipe: a band of the new frame moving ahead of the wipe
// edge, its alpha running from 255 next to the revealed area to 0 on the far
// side, so that the new frame fades out into the old one across it.
class TFoldFade {
 public:
  // Kind 1: 255 at the left column, 0 at the right; 2: the reverse; 3: 255
  // at the top row, 0 at the bottom; 4: the reverse; any other kind: a
  // random alpha per pixel. The band holds `bandWidth` × `bandHeight` pixels.
  void Init(double startX, double startY, int kind, const QImage& oldImage, const QImage& newImage, double endY,
            double endX, int64_t durationMs, int bandHeight, int bandWidth, int64_t nowMs);
  // Moves the band to `nowMs`, computes its rectangles and fills Band with
  // the new frame under the band and the gradient; false (nothing changed)
  // before the start and from the end on. `random` serves the random kind.
  bool Step(int64_t nowMs, platform::Random* random = nullptr);

  int ClipWidth = 0;
  int ClipHeight = 0;
  double X = 0, Y = 0, BandWidth = 0, BandHeight = 0;
  double StartX = 0, StartY = 0, EndX = 0, EndY = 0;
  QImage NewImage;
  QImage OldImage;
  EdgeRect RawRect;
  EdgeRect SrcRect;
  EdgeRect DstRect;
  EdgeRect LocalRect;
  QImage Band;  // ARGB32, straight alpha
  int Kind = 1;
  int64_t StartTime = 0;
  int64_t EndTime = 0;

 private:
  void fillBand(platform::Random* random);

  // The gradient along the band's width (kinds 1, 2) or height (3, 4): it
  // is the same every frame, so it is worked out once.
  std::vector<quint32> alphas_;
};

}  // namespace trans
