#pragma once

#include <QImage>
#include <QRect>
#include <QTransform>

#include <memory>

class QThreadPool;

namespace slideshow {

// Draws a picture through an affine transformation over an opaque
// background, with bilinear filtering, in one pass per frame: every pixel of
// the target is written once, either from the background or as the filtered
// picture blended over it. Made for the per-tick redraw of a slowly zooming,
// panning and tilting picture, where QPainter's general path costs several
// times more.
//
// The picture is held with a one-pixel edge around it (clear, so its edges
// fade into the background over one pixel, or repeating the picture's edge
// pixels), so the sampling loop needs no bounds checks. Sample positions are
// 16.16 fixed point and the filter weights have 6 bits; the fast paths
// (AVX-512, AVX2) and the plain reference path compute the same integers, so
// their frames are equal bit for bit.
class BilinearAffine {
 public:
  // Automatic takes the widest the processor has; a path it lacks falls
  // back to the reference.
  enum class Path { Automatic, Avx512, Avx2, Reference };

  BilinearAffine();
  ~BilinearAffine();
  BilinearAffine(const BilinearAffine&) = delete;
  BilinearAffine& operator=(const BilinearAffine&) = delete;

  // How the picture meets what lies around it: fading into the background
  // over one pixel (a picture that moves and turns), or with its edge
  // pixels repeated (a picture scaled into a rectangle that clips it, like
  // a smooth QImage::scaled).
  enum class Edge { Clear, Repeated };

  // The picture as the kernel holds it: inside a one-pixel edge,
  // premultiplied. Made by pad() on any thread, taken by adopt().
  struct PaddedPicture {
    QImage padded;
    QRect opaqueInside;
    Edge edge = Edge::Clear;
    // The picture without its edge: a read-only image over `padded`'s
    // pixels, which it keeps alive (null when there is no picture).
    QImage inside() const;
  };
  // `reuse` is a former padded picture whose memory may be written again.
  static PaddedPicture pad(const QImage& picture, Edge edge = Edge::Clear, QImage reuse = QImage());
  void adopt(PaddedPicture picture);
  // Gives up the picture, handing back its memory for pad() to reuse.
  QImage releasePicture();
  // The picture as held, without its edge: a read-only image over the
  // kernel's own pixels (premultiplied), which it keeps alive. A caller that
  // keeps the picture anyway holds it once instead of twice.
  QImage pictureView() const;

  // Once per slide. Any format; it is held premultiplied.
  void setPicture(const QImage& picture, Edge edge = Edge::Clear);
  bool hasPicture() const { return !padded_.isNull(); }
  QSize pictureSize() const;
  // The picture as sampled, inside its edge, and where in it every pixel is
  // opaque: for BilinearScale, which samples it alike.
  const QImage& paddedPicture() const { return padded_; }
  QRect opaqueInside() const { return opaqueInside_; }

  // target = background, with the picture drawn over it through `transform`
  // (picture coordinates → target coordinates). The target takes the
  // background's size and Format_RGB32; the background must be opaque. A
  // background row (background_row.h) stands for a target-sized background:
  // the target keeps its size.
  // Rows are shared out over `threads` threads (the caller's included).
  // Outside `clip` (when it is not null) the target shows the background.
  void draw(QImage& target, const QImage& background, const QTransform& transform, int threads = 2,
            const QRect& clip = QRect()) const;
  // The picture drawn through `transform` into `clip` of `target` itself
  // (opaque, Format_RGB32): pixels outside the clip, and those of the clip
  // the picture does not reach, keep what they hold. Costs only the clip's
  // pixels, where draw() writes the whole target.
  void drawInPlace(QImage& target, const QTransform& transform, const QRect& clip, int threads = 1) const;

  // Tests and benchmarks compare the paths.
  void setPath(Path path) { path_ = path; }
  static bool pathAvailable(Path path);
  static Path widestPath();

  // Larger pictures (or projective transformations) are drawn with QPainter.
  static constexpr int kMaxFixedPointSide = 32000;

 private:
  // A null background draws in place: the target is its own background
  // and nothing outside the picture's span is written.
  void drawRows(uchar* target, qsizetype targetStride, const uchar* background, qsizetype backgroundStride,
                int width, const QRect& clip, int firstRow, int endRow, const QTransform& inverse) const;
  void drawSplit(QImage& target, const uchar* background, qsizetype backgroundStride, const QRect& clip,
                 int threads, const QTransform& inverse) const;
  void drawWithPainter(QImage& target, const QImage& background, const QTransform& transform,
                       const QRect& clip) const;
  void paintWithPainter(QImage& target, const QTransform& transform, const QRect& clip) const;

  QImage padded_;  // the picture inside a one-pixel edge (clear or repeated), ARGB32_Premultiplied
  QRect opaqueInside_;  // in padded_, where every pixel is opaque (may be empty)
  Edge edge_ = Edge::Clear;
  Path path_ = Path::Automatic;
  mutable std::unique_ptr<QThreadPool> pool_;  // made at the first split draw
};

}  // namespace slideshow
