#pragma once

#include "reveal_region.h"
#include "transition_surface.h"

namespace trans {

// One frame of a reveal effect that copies the new frame through a shape
// (the ellipses, the triangle shapes and the random cells). On the software
// path the shapes collect in a region whose spans are copied into Scratch,
// which starts as the old frame and so keeps everything revealed; on the
// hardware path each shape is drawn at once into the mask.
class RevealFrame {
 public:
  explicit RevealFrame(TransitionSurface& surface);

  // Scratch becomes the old frame (software path).
  void start();
  // Begins the shapes of a frame: an empty region, or the mask.
  void begin();
  void triangle(int x1, int y1, int x2, int y2, int x3, int y3);
  void rect(int left, int top, int right, int bottom);
  // The ellipse inscribed in the rectangle; `segments` pieces of the outline
  // on the hardware path.
  void ellipse(int left, int top, int right, int bottom, int segments = 30);
  // Hardware path only: a filled ellipse around (cx, cy), or with `hole`
  // the whole frame except that ellipse.
  void maskEllipse(double cx, double cy, double rx, double ry, int segments, bool hole);
  // The region of the software path, for shapes built on it directly.
  RevealRegion& region() { return region_; }
  // Copies the new frame through the shapes and shows the result.
  void show();
  bool hardware() const { return surface_.hardwarePath(); }

 private:
  TransitionSurface& surface_;
  RevealRegion region_;
  // The previous frame's region (already revealed) and what this frame adds.
  RevealRegion previous_;
  RevealRegion added_;
};

}  // namespace trans
