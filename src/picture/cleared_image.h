#pragma once

#include <QImage>
#include <QSize>

namespace slideshow {

// An image whose every byte is 0, over memory the system hands out already
// cleared: a frame-sized block is a mapping of its own, and its pages take
// no memory until they are written (reading them costs nothing either). For
// frames that are kept cleared in case they are ever drawn from. Null when
// the memory cannot be had.
QImage clearedImage(QSize size, QImage::Format format);

}  // namespace slideshow
