/*
 * Hands out the colour planes of a decoded heif image without copying them. fromHeif checks the
 * layout once and keeps pointers and strides into the image's memory; row then picks the sample
 * type by depth and packs one line. row checks nothing itself, so y must lie within the height and
 * out must hold a full width of pixels.
 */
#include "rgb_planes.h"

#include <libheif/heif.h>

namespace slideshow {

std::optional<RgbPlanes> RgbPlanes::fromHeif(const heif_image* image) {
  if (!image || heif_image_get_colorspace(image) != heif_colorspace_RGB ||
      heif_image_get_chroma_format(image) != heif_chroma_444 || heif_image_has_channel(image, heif_channel_Alpha)) {
    return std::nullopt;
  }
  RgbPlanes planes;
  planes.size_ = QSize(heif_image_get_width(image, heif_channel_R), heif_image_get_height(image, heif_channel_R));
  if (planes.size_.isEmpty()) return std::nullopt;
  const heif_channel channels[] = {heif_channel_R, heif_channel_G, heif_channel_B};
  for (int i = 0; i < 3; ++i) {
    const int depth = heif_image_get_bits_per_pixel_range(image, channels[i]);
    // convertRow uses one shift and one width for the three planes, so they must agree in depth
    // and size.
    if (depth < 8 || depth > 16 || (i > 0 && depth != planes.depth_) ||
        heif_image_get_width(image, channels[i]) != planes.size_.width() ||
        heif_image_get_height(image, channels[i]) != planes.size_.height()) {
      return std::nullopt;
    }
    planes.depth_ = depth;
    planes.planes_[i] = heif_image_get_plane_readonly(image, channels[i], &planes.strides_[i]);
    // Strides count bytes: a 10-bit row 100 pixels wide needs at least 200.
    if (!planes.planes_[i] || planes.strides_[i] < planes.size_.width() * (depth > 8 ? 2 : 1)) return std::nullopt;
  }
  return planes;
}

void RgbPlanes::row(int y, uint32_t* out) const {
  if (depth_ > 8)
    convertRow<uint16_t>(y, out);
  else
    convertRow<uint8_t>(y, out);
}

template <typename Sample>
void RgbPlanes::convertRow(int y, uint32_t* out) const {
  const auto* r = reinterpret_cast<const Sample*>(planes_[0] + qsizetype(y) * strides_[0]);
  const auto* g = reinterpret_cast<const Sample*>(planes_[1] + qsizetype(y) * strides_[1]);
  const auto* b = reinterpret_cast<const Sample*>(planes_[2] + qsizetype(y) * strides_[2]);
  // Deeper samples keep their top eight bits, as libheif brings them to 8.
  const int shift = depth_ - 8;
  const int width = size_.width();
  for (int x = 0; x < width; ++x) {
    // A 10-bit sample of 1023 shifts by 2 to 255; the cast drops any higher bits, which would
    // spill into the neighbouring channel.
    out[x] = 0xFF000000u | uint32_t(uint8_t(r[x] >> shift)) << 16 | uint32_t(uint8_t(g[x] >> shift)) << 8 |
             uint8_t(b[x] >> shift);
  }
}

}  // namespace slideshow
