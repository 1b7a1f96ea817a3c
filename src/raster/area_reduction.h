#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace slideshow {

// The area-averaging reduction of an opaque picture that Qt's smooth scaling
// does when a picture gets both narrower and lower, pixel for pixel, fed one
// source row at a time. A decoder can hand its rows over as it makes them, so
// a large photo reaches its placed size without its full-size copy ever being
// held: only the few rows that the next target row still reads are kept.
class AreaReduction {
 public:
  // Whether going from `from` to `to` is such a reduction: both sides shrink.
  static bool reduces(QSize from, QSize to);

  // A null reduction (isNull) when the sizes do not reduce or memory is short.
  // With `into` (Format_RGB32 of size `to`, often a view of the part of a
  // larger image where the picture goes) the rows are written there instead
  // of into an image of the reduction's own; take() gives it back.
  AreaReduction(QSize from, QSize to, QImage into = QImage());
  bool isNull() const { return target_.isNull(); }

  // How the rows are summed: Automatic takes the widest path the processor
  // has; every path gives the same pixels. Set before the first row.
  enum class Path { Automatic, Avx2, Reference };
  void setPath(Path path);
  static bool pathAvailable(Path path);

  // The next source row, from.width() pixels of Format_RGB32.
  void addRow(const uint32_t* row);
  int rowsAdded() const { return rowsAdded_; }
  // The reduced picture (Format_RGB32) once every source row was added;
  // a null image before that.
  QImage take();

 private:
  // Where one target pixel (or row) reads: `count` source pixels from
  // `first`, weighted `weights[offset..offset+count)`, the weights summing
  // to 1 << 14.
  struct Span {
    int first = 0;
    int count = 0;
    int offset = 0;
  };
  struct Axis {
    std::vector<Span> spans;
    std::vector<uint32_t> weights;
    int widest = 0;
  };
  static Axis axis(int source, int target);

  void reduceRow(const uint32_t* row, uint32_t* sums) const;
  void finishTargetRow(int y);
  void prepareVectorColumns();

  QSize from_;
  Axis columns_;
  Axis rows_;
  // The column sums of the last source rows, four channels per target pixel
  // (the fourth unused), one slot per row that a target row can read. The
  // first 8 × groups_ columns go eight at a time in the vector path's order
  // (pixels 0 and 4, 1 and 5, 2 and 6, 3 and 7); the rest one by one.
  std::vector<uint32_t> rowSums_;
  // The vector path's columns: each one's first source pixel and its
  // weights as 16-bit pairs (pixels 0 and 1, 2 and 3; zero past its count).
  int groups_ = 0;
  int pairs_ = 0;
  bool windowed_ = false;  // each group's pixels picked from two loads, not gathered
  std::vector<int32_t> vectorFirst_;
  std::vector<uint32_t> vectorWeights_;  // pairs_ words per column, pair by pair
  std::vector<const uint32_t*> slotRows_;  // a target row's source rows
  int slots_ = 0;
  int rowsAdded_ = 0;
  int nextTargetRow_ = 0;
  QImage target_;
};

}  // namespace slideshow
