#pragma once

#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace slideshow {

// The largest picture the show decodes, in pixels. Sizes are read from the
// header first, so a small file that claims a huge picture (a decompression
// bomb) is refused before anything is allocated.
inline constexpr qint64 kMaxPicturePixels = 100'000'000;

// The memory one picture may take while it is decoded: the reader's own
// output (16-bit pictures come out at 8 bytes a pixel), any conversion made
// while that output is still alive, and for an animation every frame of its
// canvas. A 100-megapixel photo at 4 bytes a pixel fits; the same picture
// with 16-bit samples does not.
inline constexpr qint64 kMaxPictureBytes = qint64(512) * 1024 * 1024;

// What one picture may cost. Callers pass the defaults; tests pass small ones.
struct PictureBudget {
  qint64 pixels = kMaxPicturePixels;
  qint64 bytes = kMaxPictureBytes;
};

// QImageReader's allocation limit is one process-wide value: it is set once
// to what the largest allowed picture needs. A tighter per-picture value
// would stay behind and refuse the next, larger, picture; the header sizes
// are checked against the budget before every read instead.
inline void limitImageReaderAllocations() {
  QImageReader::setAllocationLimit(int(kMaxPictureBytes / (1024 * 1024) + 1));
}

// Not empty and at most `budget.pixels`.
inline bool withinPictureBudget(QSize size, const PictureBudget& budget = {}) {
  return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= budget.pixels;
}

// The bytes a picture of `size` takes in `format`; an unknown format counts
// as 4 bytes a pixel, what nearly every reader gives.
qint64 pictureBytes(QSize size, QImage::Format format);

// The bytes of decoding a picture of `size` whose reader gives `readerFormat`
// and that ends up 32 bits a pixel: the reader's output, plus a second image
// when the conversion cannot reuse that memory (another depth).
qint64 decodeBytes(QSize size, QImage::Format readerFormat);

// The largest GIF canvas that is animated: a 4K canvas (3840 x 2400 covers
// 3840 x 2160 and 4096 x 2160). Frames are decoded, keyed and scaled to their
// place on a worker one frame ahead, so the size of a canvas costs the
// user-interface thread nothing but its drawn frame; what bounds it is the
// worker keeping pace with a 10 frames a second GIF (a 3840 x 2160 frame
// takes about half its 100 ms there) and the memory it holds. A larger GIF
// (a 65535 x 680 canvas takes seconds a frame) shows its first frame as a
// still picture.
inline constexpr qint64 kMaxAnimatedCanvasPixels = qint64(3840) * 2400;

// The bytes an animation holds while it plays, whatever its frame count: the
// reader's canvas and the frame it hands over, and four frames as drawn (the
// one on screen, the next one ready, and the one being made with the copy it
// is made from: a scaling or a conversion to premultiplied). Drawn frames are
// counted at `drawSize`; an empty one counts them at the canvas's size (a
// frame drawn larger is held at its own size).
qint64 animationBytes(QSize canvas, QSize drawSize = {});

// Whether `bytes` fits the budget. When it does not, the trace says which
// picture was skipped and why (`what` names it, e.g. "PNG 10000 x 10000"), and
// so does `reason` when given (the same words, for a one-line error).
bool withinByteBudget(qint64 bytes, const QString& what, const PictureBudget& budget = {}, QString* reason = nullptr);

}  // namespace slideshow
