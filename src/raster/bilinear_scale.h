#pragma once

#include "bilinear_affine.h"

#include <QImage>
#include <QRect>
#include <QTransform>

#include <cstdint>
#include <vector>

namespace slideshow {

// Draws an opaque picture scaled along the axes (no turn, no mirror) into a
// rectangle of an opaque target, with BilinearAffine's sampling: the same
// 16.16 positions, 6-bit weights and rounding, so the frames are equal bit
// for bit. It works separably: the picture columns and horizontal weights
// are worked out once per draw, and each target row reads two fixed picture
// rows with one vertical weight, instead of walking a sample position per
// pixel. Made for the zooms, which stretch the new frame anew every frame.
//
// The picture (opaque, Format_RGB32, its edge repeated) is read where it
// lies: no padded copy. Any other placement or picture is drawn by the
// BilinearAffine it holds, which pads the picture when it is first needed.
class BilinearScale {
 public:
  // Automatic takes AVX2 where the processor has it.
  enum class Path { Automatic, Avx2, Reference };

  void setPicture(const QImage& picture, BilinearAffine::Edge edge = BilinearAffine::Edge::Repeated);

  // As BilinearAffine::drawInPlace on one thread: the picture drawn through
  // `transform` into `clip` of `target` (opaque, Format_RGB32); every other
  // pixel keeps what it holds.
  void drawInPlace(QImage& target, const QTransform& transform, const QRect& clip);

  // Tests and benchmarks compare the paths.
  void setPath(Path path) { path_ = path; }
  static bool pathAvailable(Path path);

  // Eight target pixels' columns, laid out as the vector loop reads them.
  struct alignas(32) ColumnGroup {
    int32_t texel[8];  // each pixel's left texel, a column of the picture
    int32_t right[8];  // and its right one: the next column but at the edge
    // Per four pixels (0…3, 4…7): where each pixel's left and right texel
    // lie in the eight from the first pixel's left texel, and the weights of
    // each channel's pair.
    int32_t picks[2][8];
    int8_t weights[2][32];
    // The four pixels' texels lie within those eight (and those within the
    // picture row): one load for them, else one per pixel.
    bool window;
    // Some pixel's texels are held to the picture's edge: drawn one by one.
    bool atEdge;
  };

 private:
  // Whether the separable path gives what BilinearAffine gives.
  bool separable(const QImage& target, const QTransform& transform, const QTransform& inverse,
                 const QRect& clip) const;
  // The columns of one draw: which texels and weights each target pixel takes.
  void buildColumns(int64_t u0, int32_t stepU, int first, int count);
  // The kernel for every other draw, given the picture on first use.
  BilinearAffine& affine();

  QImage picture_;  // the opaque picture the separable path reads, or null
  QImage source_;   // the picture as given, for the BilinearAffine
  BilinearAffine::Edge edge_ = BilinearAffine::Edge::Repeated;
  bool affineReady_ = false;
  BilinearAffine affine_;
  Path path_ = Path::Automatic;

  // Per target pixel of the span: the picture columns of its left and right
  // texels and its horizontal weight (0..63).
  std::vector<int32_t> texels_;
  std::vector<int32_t> rights_;
  std::vector<uint8_t> fractions_;
  std::vector<ColumnGroup> groups_;  // the span's whole groups, from its first pixel
  // Every pixel takes one texel whole, the next pixel the next texel: only
  // the rows are blended.
  bool wholeColumns_ = false;
};

}  // namespace slideshow
