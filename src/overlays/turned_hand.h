#pragma once

#include <QImage>
#include <QRect>

#include <vector>

namespace overlays {

// A row's pixels [begin, end) of a picture; empty when begin >= end.
struct RowSpan {
  int begin = 0;
  int end = 0;
  bool isEmpty() const { return begin >= end; }
};

// A clock hand turned clockwise about its picture's centre (width div 2,
// height div 2) and blended over the clock's composite. Only the turned
// footprint of the hand's visible pixels is sampled, row span by row span,
// so a thin hand costs its own pixels rather than the whole face.
//
// Every target pixel whose centre falls inside the turned picture takes the
// bilinear sample of the hand there (16.16 positions, 8-bit weights, the
// picture's edge pixels repeated at its border); pixels outside it are left
// alone.
class TurnedHand {
 public:
  TurnedHand() = default;
  // Any format; the hand is held premultiplied.
  explicit TurnedHand(const QImage& picture);

  bool isEmpty() const { return visible_.isEmpty(); }

  // A turn by `angle` (radians, clockwise), worked out once per rebuild.
  struct Turn {
    double cos = 1;
    double sin = 0;
    int stepU = 0x10000;  // 16.16: how far one pixel to the right moves in the picture
    int stepV = 0;
  };
  static Turn turn(double angle);

  // Where the turned hand may leave non-clear samples on a target of
  // `height` rows and `width` pixels, one span a row.
  void footprint(const Turn& turn, int width, int height, std::vector<RowSpan>& spans) const;

  // Blends the turned hand's samples within `span` of row `y` over `row` (the
  // premultiplied pixels of that row of the composite, from x = 0). The
  // hand's colour goes over the composite's and the composite keeps its
  // alpha, so where the composite is clear the hand does not show.
  void blendRow(const Turn& turn, int y, RowSpan span, uint32_t* row) const;

  // Eight pixels at a time where the processor has AVX2 (the default), or
  // one by one; both give the same pixels. Tests compare them.
  enum class Path { Automatic, Reference };
  void setPath(Path path) { path_ = path; }

 private:
  uint32_t sample(int fx, int fy) const;

  QImage picture_;  // premultiplied
  QRect visible_;   // the bounding box of the pixels that are not clear
  // The picture's pixels as the sampling loop reads them.
  const uchar* bits_ = nullptr;
  qsizetype stride_ = 0;
  int width_ = 0;
  int height_ = 0;
  Path path_ = Path::Automatic;
};

}  // namespace overlays
