#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace platform {

// A rectangle of a frame, in pixels; the same place on the window.
struct PresentRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Puts frames on native windows straight from memory the window server reads
// itself (X11: MIT-SHM segments), so a frame reaches the window without a
// copy into the toolkit's backing store. Usable from any thread.
class WindowPresenter {
 public:
  virtual ~WindowPresenter() = default;
  // A frame of `width` x `height` 32-bit pixels (0xffRRGGBB), rows of exactly
  // width * 4 bytes, in memory the server reads; nullptr when none can be made.
  virtual uchar* allocateFrame(int width, int height) = 0;
  // Gives back a frame of allocateFrame (the last one may be kept for the
  // next frame of its size, its memory given back: a new frame's pixels are
  // undefined either way).
  virtual void releaseFrame(uchar* bits) = 0;
  // Puts `rects` of the frame at `bits` (from allocateFrame) on `window` at
  // the same places and returns once the server has read them, so the frame
  // may be drawn into again. False when `bits` is no such frame or the window
  // refuses it: the caller then paints as usual.
  virtual bool put(quint64 window, const uchar* bits, const std::vector<PresentRect>& rects) = 0;
  // Puts `rects` of a frame in any memory (32-bit pixels, `bytesPerLine`
  // bytes a row) on `window`: the pixels go through the connection, so no
  // segment or backing store has to hold them. Returns once the server has
  // taken them; false when the window refuses them.
  virtual bool putCopy(quint64 window, const uchar* bits, int width, int height, qsizetype bytesPerLine,
                       const std::vector<PresentRect>& rects) = 0;
};

// The shared-memory presenter of the session's display, or nullptr with
// `reason` saying why there is none.
std::shared_ptr<WindowPresenter> createSharedMemoryPresenter(QString& reason);

}  // namespace platform
