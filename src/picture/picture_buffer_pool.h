#pragma once

#include <QImage>
#include <QSize>

namespace slideshow {

// Decoded pictures live in reused memory. Touching fresh pages costs more
// than decoding a photo on these machines, and one slide's picture is
// released before the next one is decoded, so the freed buffer is handed out
// again. The pool keeps at most a couple of free buffers; a buffer far larger
// than a request is dropped rather than held for a small picture.
//
// The image owns its buffer until its last copy is destroyed; then the buffer
// returns to the pool (from any thread). Null when the memory cannot be had.
QImage pooledImage(QSize size, QImage::Format format);

// Frees the buffers the pool holds.
void releasePooledBuffers();

// How many requests so far were served from a kept buffer. An address seen
// again proves nothing: the system's allocator hands freed memory out again too.
qint64 pooledBufferReuses();

}  // namespace slideshow
