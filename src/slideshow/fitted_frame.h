#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

namespace slideshow {

// The largest rectangle with the picture's aspect ratio inside `area`,
// centred (odd leftovers go to the right and bottom). Small pictures are
// enlarged. Empty when either size is empty.
QRect fitKeepingAspect(QSize picture, QSize area);

// A frame of `frameSize` filled with `background` with the picture fitted
// into it (smooth scaling). A null picture gives the background alone.
QImage composeFittedFrame(const QImage& picture, QSize frameSize, const QColor& background);

}  // namespace slideshow
