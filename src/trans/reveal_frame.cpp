#include "reveal_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace trans {

namespace {

using Corners = slideshow::HardwareCanvas::Corners;

}  // namespace

RevealFrame::RevealFrame(TransitionSurface& surface)
    : surface_(surface),
      region_(surface.FrameWidth, surface.FrameHeight),
      previous_(surface.FrameWidth, surface.FrameHeight),
      added_(surface.FrameWidth, surface.FrameHeight) {}

void RevealFrame::start() {
  if (hardware()) return;
  if (surface_.Scratch.isNull()) {
    surface_.Scratch = surface_.OldFrame.copy();  // made here: one pass over fresh memory, not two
    return;
  }
  if (surface_.Scratch.size() != surface_.OldFrame.size()) return;
  // Into the existing bitmap: fresh frame-sized memory is slow to touch.
  std::memcpy(surface_.Scratch.bits(), surface_.OldFrame.constBits(),
              static_cast<size_t>(std::min(surface_.Scratch.sizeInBytes(), surface_.OldFrame.sizeInBytes())));
}

void RevealFrame::begin() {
  region_.clear();
  surface_.BeginMask();
}

void RevealFrame::triangle(int x1, int y1, int x2, int y2, int x3, int y3) {
  if (hardware()) {
    surface_.DrawMaskQuad(Corners{QPointF(x1, y1), QPointF(x2, y2), QPointF(x3, y3), QPointF(x3, y3)});
  } else {
    region_.addTriangle(x1, y1, x2, y2, x3, y3);
  }
}

void RevealFrame::rect(int left, int top, int right, int bottom) {
  if (hardware()) {
    surface_.DrawMaskQuad(Corners{QPointF(left, top), QPointF(right, top), QPointF(right, bottom),
                                  QPointF(left, bottom)});
  } else {
    region_.addRect(left, top, right, bottom);
  }
}

void RevealFrame::ellipse(int left, int top, int right, int bottom, int segments) {
  if (hardware()) {
    maskEllipse((left + right) / 2.0, (top + bottom) / 2.0, (right - left) / 2.0, (bottom - top) / 2.0, segments,
                false);
  } else {
    region_.addEllipse(left, top, right, bottom);
  }
}

void RevealFrame::maskEllipse(double cx, double cy, double rx, double ry, int segments, bool hole) {
  if (!hardware()) return;
  segments = std::max(segments, 3);
  // Far enough out that the ring between it and the ellipse covers the frame.
  const double far = 4.0 * (surface_.FrameWidth + surface_.FrameHeight + std::abs(rx) + std::abs(ry)) + 16;
  const QPointF centre(cx, cy);
  for (int i = 0; i < segments; ++i) {
    const double a0 = 2 * std::numbers::pi * i / segments;
    const double a1 = 2 * std::numbers::pi * (i + 1) / segments;
    const QPointF p0(cx + rx * std::cos(a0), cy + ry * std::sin(a0));
    const QPointF p1(cx + rx * std::cos(a1), cy + ry * std::sin(a1));
    if (hole) {
      const QPointF q0(cx + far * std::cos(a0), cy + far * std::sin(a0));
      const QPointF q1(cx + far * std::cos(a1), cy + far * std::sin(a1));
      surface_.DrawMaskQuad(Corners{p0, p1, q1, q0});
    } else {
      surface_.DrawMaskQuad(Corners{centre, p0, p1, p1});
    }
  }
}

void RevealFrame::show() {
  const int w = surface_.FrameWidth;
  const int h = surface_.FrameHeight;
  if (hardware()) {
    surface_.EndMask(255);
    surface_.BeginFrame();
    surface_.SrcRect = surface_.DstRect = EdgeRect{0, 0, w, h};
    surface_.DrawScratchPart(true);
    surface_.PresentFrame();
    return;
  }
  // Scratch holds what the screen shows. The previous frame's region is on
  // it already, so only what this frame's region adds is copied (a growing
  // shape costs its new ring, not its whole area) and shown anew.
  surface_.BeginFrame();
  added_.assignDifference(region_, previous_);
  surface_.RevealNewSpans(added_.spans(), added_.bounds());
  surface_.PresentFrame();
  std::swap(previous_, region_);
  region_.clear();
}

}  // namespace trans
