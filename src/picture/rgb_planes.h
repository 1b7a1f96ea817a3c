#pragma once

#include <QSize>

#include <cstdint>
#include <optional>

struct heif_image;

namespace slideshow {

// The three planes of a picture libheif decoded to planar RGB, handed on
// one interleaved 8-bit row at a time (10- and 12-bit samples reduced).
// libheif's YCbCr conversion ends in such planes whatever is asked of it;
// taking them instead of its interleaved RGB spares that further full-size
// copy, and the rows go straight into the reduction.
class RgbPlanes {
 public:
  // The planes of an opaque RGB 4:4:4 image of 8 to 16 bits a sample;
  // nullopt for any other (alpha, interleaved, YCbCr). The image must outlive
  // the planes.
  static std::optional<RgbPlanes> fromHeif(const heif_image* image);

  QSize size() const { return size_; }

  // Row y as 0xFFRRGGBB pixels.
  void row(int y, uint32_t* out) const;

 private:
  RgbPlanes() = default;
  template <typename Sample>
  void convertRow(int y, uint32_t* out) const;

  QSize size_;
  const uint8_t* planes_[3] = {};
  int strides_[3] = {};
  int depth_ = 8;  // bits a sample; above 8 a sample is 16 bits in memory
};

}  // namespace slideshow
