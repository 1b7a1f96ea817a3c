// Feeds arbitrary bytes to the picture decoder under every extension it tells
// apart (and a few it hands to Qt's readers): the header peek, a full-size
// decode and a DCT-scaled one, as a slide, a logo and a mask would ask, and a
// photo reduced to its place while it decodes.
#include "picture_decoder.h"
#include "stderr_capture.h"

#include <QByteArray>
#include <QSize>

#include <cstddef>
#include <cstdint>

using namespace slideshow;

// The fuzzer's own reports go to standard error: nothing may capture it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::StderrCapture::setEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every input under every extension, so that a picture from the seeds is
  // read by each decoder and not only by its own.
  static const struct {
    const char* ext;
    QSize cover;
  } kCases[] = {
      {".jpg", QSize(64, 48)}, {".JPEG", QSize()}, {".png", QSize()}, {".gif", QSize()}, {".bmp", QSize()},
      {".tif", QSize()},       {".webp", QSize()}, {".xyz", QSize()}, {"", QSize()},
  };
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const auto& c : kCases) {
    const QByteArray ext(c.ext);
    (void)peekPictureSize(bytes, ext);
    const auto decoded = decodePicture(bytes, ext, c.cover, qRgb(10, 20, 30));
    if (!decoded) continue;
    // What the callers rely on: pixels, in one of the two formats.
    const auto format = decoded->image.format();
    if (decoded->image.isNull() || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32)) {
      __builtin_trap();
    }
  }
  // The reduction gives its target's size, or leaves the picture to the
  // whole decode.
  const QSize target(61, 45);
  if (const auto reduced = decodePictureReduced(bytes, target)) {
    if (reduced->image.size() != target || reduced->image.format() != QImage::Format_RGB32) __builtin_trap();
  }
  return 0;
}
