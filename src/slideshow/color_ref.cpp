/*
 * Converts by shifting bytes: red 0x12, green 0x34, blue 0x56 pack to 0x00563412; alpha is
 * dropped, and unpacking gives an opaque colour.
 */
#include "color_ref.h"

namespace slideshow {

QColor colorFromColorRef(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int32_t colorRefFromColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return static_cast<int32_t>(uint32_t(rgb.red()) | uint32_t(rgb.green()) << 8 | uint32_t(rgb.blue()) << 16);
}

}  // namespace slideshow
