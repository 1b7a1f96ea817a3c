#pragma once

#include <QColor>

#include <cstdint>

namespace slideshow {

// A package colour value 0x00BBGGRR (red in the lowest byte); the top byte
// is ignored.
QColor colorFromColorRef(int32_t value);
int32_t colorRefFromColor(const QColor& color);

}  // namespace slideshow
