#pragma once

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <vector>

namespace slideshow {

// A premultiplied picture's rows cut into runs of clear, opaque and
// translucent pixels. Made once when the picture's alpha changes (an
// overlay's artwork, a sheet rendered once a day), it lets every blend of
// the picture onto a frame skip the clear pixels, copy the opaque ones and
// blend only the rest: the overlays drawn on every presented frame then cost
// little more than the pixels they really cover. Artwork is often
// translucent by one alpha over wide areas (a glass face, a panel); such
// runs are blended with that alpha's factor held in a register, which takes
// about half the work of a run whose alpha changes from pixel to pixel.
//
// The blend is source-over on premultiplied pixels, every channel
// over + round(under × (255 − alpha) / 255), exact; the vectorised path
// (AVX2) and the plain one give the same pixels bit for bit. (A 512-bit
// form measured slower than the 256-bit one on the processors at hand.)
class AlphaRuns {
 public:
  // Uniform: translucent, every pixel with the run's alpha.
  enum class Kind : uint8_t { Clear, Opaque, Uniform, Translucent };
  struct Run {
    int32_t start = 0;
    int32_t length = 0;
    Kind kind = Kind::Translucent;
    uint8_t alpha = 0;  // of a uniform run
  };

  // Automatic takes the widest the processor has.
  enum class Path { Automatic, Avx2, Reference };

  AlphaRuns() = default;
  // `picture` in Format_ARGB32_Premultiplied or Format_RGB32 (opaque).
  explicit AlphaRuns(const QImage& picture);

  QSize size() const { return size_; }
  bool isEmpty() const { return size_.isEmpty(); }
  // The runs of row `y`, left to right, covering the whole row.
  const Run* rowBegin(int y) const { return runs_.data() + rowStart_[static_cast<size_t>(y)]; }
  const Run* rowEnd(int y) const { return runs_.data() + rowStart_[static_cast<size_t>(y) + 1]; }

  // Blends `picture` (the one the runs were made from, or one with the same
  // alpha) onto `target` with its top-left corner at `at`; only the part
  // inside the target is touched. A target in Format_RGB32 or
  // Format_ARGB32_Premultiplied is blended here, any other format through
  // QPainter.
  void blend(const QImage& picture, QImage& target, QPoint at) const;

  // Tests and benchmarks compare the paths.
  void setPath(Path path) { path_ = path; }
  static bool pathAvailable(Path path);

  // One row: `over` (premultiplied) over `under`, in place.
  static void blendRow(const uint32_t* over, uint32_t* under, int count, Path path = Path::Automatic);
  // The same for a row whose pixels all have the alpha `alpha`.
  static void blendUniformRow(const uint32_t* over, uint32_t* under, int count, uint8_t alpha,
                              Path path = Path::Automatic);

 private:
  QSize size_;
  std::vector<Run> runs_;
  std::vector<uint32_t> rowStart_;  // height + 1 offsets into runs_
  Path path_ = Path::Automatic;
};

}  // namespace slideshow
