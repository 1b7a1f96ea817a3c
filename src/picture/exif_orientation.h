#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace slideshow {

// EXIF orientation codes: how the stored pixels must be turned to be seen
// upright. 1 is upright; 5–8 swap width and height.
//   1 as stored   2 mirrored left-right   3 turned 180°   4 mirrored top-bottom
//   5 transposed  6 turned 90° clockwise  7 transversed   8 turned 90° anticlockwise
inline constexpr int kOrientationUpright = 1;

// The orientation tag (0x0112) of a JPEG's Exif segment, read from either
// byte order with every offset checked; 1 when there is none or it is not 1–8.
int jpegExifOrientation(const QByteArray& jpeg);

// The size of a stored picture once it is shown upright.
QSize orientedSize(QSize stored, int orientation);

// The picture turned upright; the image itself for orientation 1. The result
// is a 32-bit image in pooled memory (a null image when memory ran out).
QImage applyOrientation(const QImage& stored, int orientation);

}  // namespace slideshow
