#pragma once

#include "edge_rect.h"

namespace trans {

// A step-driven wipe piece: a bar of fixed size that jumps by a fixed step
// per frame for a fixed number of steps. A negative width or height extends
// the bar to the left or upwards.
class TFold {
 public:
  void Init(double x, double y, int clipWidth, int clipHeight, double stepY, double stepX, int steps, double height,
            double width);
  // Computes SrcRect/DstRect of the bar's current place and moves it on;
  // true while steps remain after this one. With no steps left it returns
  // false and keeps the previous rectangles.
  bool Step();

  int ClipWidth = 0;
  int ClipHeight = 0;
  int StepsLeft = 0;
  double X = 0;
  double Y = 0;
  double Width = 0;
  double Height = 0;
  double DeltaX = 0;
  double DeltaY = 0;
  EdgeRect SrcRect;
  EdgeRect DstRect;
};

}  // namespace trans
