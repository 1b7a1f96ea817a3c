#pragma once

#include "edge_rect.h"
#include "row_span.h"

#include <QSize>

#include <cstdint>
#include <vector>

namespace trans {

// A set of pixels of a frame built from triangles, rectangles and
// (rounded) ellipses, kept as row spans clipped to the frame so that the
// reveal effects copy it with one memcpy per span instead of clipping a
// painter to a path.
//
// Rasterisation: a pixel belongs to a shape when its centre lies inside the
// shape; a centre exactly on an edge belongs to the shape when the edge is a
// left edge (or a top edge, for rows), as with the usual fill rules. A union
// of shapes fills by the winding rule (a pixel inside any shape is inside).
class RevealRegion {
 public:
  RevealRegion() = default;
  RevealRegion(int frameWidth, int frameHeight) { reset(frameWidth, frameHeight); }

  // Empties the region and sets the frame it is clipped to.
  void reset(int frameWidth, int frameHeight);
  void clear();

  void addTriangle(int x1, int y1, int x2, int y2, int x3, int y3);
  void addRect(int left, int top, int right, int bottom);
  // The rectangle from (x1, y1) to (x2, y2) with its corners rounded by
  // quarter ellipses of width cw and height ch. A corner size beyond the
  // rectangle's size is reduced to it: the largest corners give the ellipse
  // inscribed in the rectangle, zero corners the plain rectangle.
  void addRoundRect(int x1, int y1, int x2, int y2, int cw, int ch);
  // The ellipse inscribed in the rectangle.
  void addEllipse(int left, int top, int right, int bottom);
  void add(const RevealRegion& other);
  // Turns the region into the rest of the frame.
  void invert();
  // Makes this region `from` without the pixels of `without` (both of the
  // same frame).
  void assignDifference(RevealRegion& from, RevealRegion& without);

  bool isEmpty();
  // The smallest rectangle holding every pixel (empty for an empty region).
  EdgeRect bounds();
  // Sorted by row, then by column; spans of a row neither overlap nor touch.
  const std::vector<RowSpan>& spans();
  bool contains(int x, int y);
  int64_t area();
  int frameWidth() const { return width_; }
  int frameHeight() const { return height_; }

 private:
  void addSpan(int y, int left, int right);
  void normalize();
  void updateBounds();

  int width_ = 0;
  int height_ = 0;
  std::vector<RowSpan> spans_;
  bool normalized_ = true;
  EdgeRect bounds_;
  // Buffers of the normalisation, kept from frame to frame.
  std::vector<int> rowStart_;
  std::vector<RowSpan> sorted_;
};

// The region operations of the reveal effects, by the names the effects
// use. Each shape is a region of the frame of `frame`'s size.
RevealRegion TriangleRegion(QSize frame, int x1, int y1, int x2, int y2, int x3, int y3);
RevealRegion RectRegion(QSize frame, int left, int top, int right, int bottom);
RevealRegion EllipseRegion(QSize frame, int left, int top, int right, int bottom);
RevealRegion RoundRect(QSize frame, int x1, int y1, int x2, int y2, int cw, int ch);
// region := region ∪ shape.
void AddRegion(RevealRegion& region, const RevealRegion& shape);

}  // namespace trans
