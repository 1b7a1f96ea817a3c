// Feeds arbitrary bytes to GIF playback as the show drives it: load, start,
// a few frame steps at advancing times, each frame drawn at a small size and
// as decoded. A GIF that loads must give a frame of the size asked for.
#include "gif_animation.h"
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
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  GifAnimation gif;
  if (!gif.load(bytes, qRgb(10, 20, 30))) return 0;
  if (gif.frameCount() < 1) __builtin_trap();
  const QSize drawSize(37, 23);
  int64_t now = 0;
  gif.start(now);
  // Enough steps to wrap a short looping GIF; delays of up to a second pass.
  for (int step = 0; step < 8; ++step) {
    const QImage& frame = gif.frameToDraw(drawSize);
    if (!frame.isNull() && (frame.size() != drawSize || frame.format() != QImage::Format_ARGB32_Premultiplied)) {
      __builtin_trap();
    }
    now += 1000;
    gif.advance(now);
    if (gif.frameIndex() < 0 || gif.frameIndex() >= gif.frameCount()) __builtin_trap();
    (void)gif.nextChangeMs(now);
  }
  (void)gif.currentFrame();
  return 0;
}
