#pragma once

#include "edge_rect.h"
#include "frame_presenter.h"
#include "hardware_canvas.h"
#include "row_span.h"

#include <QImage>

#include <functional>
#include <vector>

namespace trans {

// The bitmaps of one transition and the drawing primitives every effect
// family shares. The software path builds each frame in WorkFrame from
// Accumulated (what persists on the screen) and the parts drawn since; the
// hardware path draws the same rectangles as textured quads on the screen's
// device.
//
// The software path tracks what changed: WorkFrame differs from Accumulated
// only where parts that are not kept were drawn, and the presented frame
// differs from the previous one only where anything was drawn, so a frame
// costs what its parts cost, not a copy of the whole screen.
class TransitionSurface {
 public:
  struct PersistEntry {
    EdgeRect source;
    EdgeRect destination;
    int kind = 0;  // 0 = part of the new frame, 1 = part of Target3
  };

  // Old and new frame are expected to have the same size (the screen's); an
  // old frame of another size is drawn at (0, 0) into a frame of the new
  // frame's size. `hardware` is the screen's record, or null for the
  // software path.
  TransitionSurface(const QImage& newFrame, const QImage& oldFrame, FramePresenter& presenter,
                    slideshow::TDXRecord* hardware = nullptr);

  bool BeginFrame(bool blackBackground = false);
  // SrcRect of the new frame to DstRect of the frame (stretched when the
  // sizes differ), kept for the following frames.
  void DrawNewPart();
  // SrcRect of the old frame to DstRect, for this frame only.
  void DrawOldPart();
  // SrcRect of Scratch to DstRect; on the software path never kept.
  void DrawScratchPart(bool keep = false);
  // Software path: the runner wrote `rect` of WorkFrame itself (a stretch or
  // a blend computed straight into the frame saves the copy through
  // Scratch). Shown at the next presentation and not kept: the next
  // BeginFrame restores it from Accumulated, unless the runner rewrites all
  // of it every frame (`rewrittenEachFrame`: the next frame draws over a
  // rectangle that holds this one, or the whole frame). A frame with such a
  // part may reach the screen by a flip of buffers instead of a copy.
  void DrewWorkFramePart(const EdgeRect& rect, bool rewrittenEachFrame = false);
  void PresentFrame();
  // Whether a frame presented now reaches the screen (always on the
  // hardware path, which presents on its own).
  bool FrameShows() const;
  // Whether a frame presented `ms` from now reaches the screen as the first
  // of its refresh.
  bool FrameShowsWithin(int ms) const;
  // Shows the frame the presenter held back last, if any: the transition's
  // last frame always reaches the screen.
  void FlushHeldFrame();
  // Hardware path only: the runner's shape drawn between the two calls
  // becomes the area through which the new frame shows in Target3.
  void BeginMask();
  void EndMask(int alpha);
  // Hardware path, between BeginMask and EndMask: one filled quad of the
  // runner's shape (a triangle repeats a corner).
  void DrawMaskQuad(const slideshow::HardwareCanvas::Corners& corners);
  // Software path: the new frame shows through `spans` from this frame on.
  // They are copied into Scratch, into the frame being built and into what
  // persists, row by row; `bounds` encloses them and is what is shown anew.
  void RevealNewSpans(const std::vector<RowSpan>& spans, const EdgeRect& bounds);

  bool hardwarePath() const { return hardware_ != nullptr; }
  int presentedFrames() const { return presentedFrames_; }

  // What persists on the screen: the old frame with every kept part over
  // it (software path). The new frame's kept parts are copied into it only
  // when something reads it, so most of them are drawn once, not twice.
  const QImage& accumulated();

  // Scratch, made on first use: many effects never draw into it, and a
  // frame less is a frame less of memory for the whole transition.
  QImage& scratch();

  QImage NewFrame;
  QImage OldFrame;
  QImage Scratch;  // null until scratch() is first called
  QImage WorkFrame;
  QImage Accumulated;  // read it through accumulated()
  // Called with WorkFrame before it is shown (the window draws its animated
  // overlays there). When set, every frame is restored and shown whole.
  std::function<void(QImage&)> OnFrame;
  int FrameWidth = 0;
  int FrameHeight = 0;
  EdgeRect SrcRect;
  EdgeRect DstRect;
  EdgeRectF SrcRectF;
  EdgeRectF DstRectF;
  bool UseFloatRects = false;
  std::vector<PersistEntry> PersistQueue;

 private:
  void markChanged(const EdgeRect& rect, bool restoreLater);
  // Copies the kept new parts into Accumulated, in their order, up to the
  // last one that meets `area`.
  void applyKeptParts(const EdgeRect& area);
  void FlushPersistQueue();
  // Hands WorkFrame to the presenter by exchanging buffers, when the
  // presenter takes frames so.
  bool adoptRewrittenFrame();

  FramePresenter& presenter_;
  slideshow::TDXRecord* hardware_ = nullptr;
  int newTexture_ = -1;
  std::vector<EdgeRect> restore_;  // WorkFrame areas that differ from Accumulated
  struct KeptPart {
    EdgeRect source;
    EdgeRect destination;
  };
  std::vector<KeptPart> keptParts_;  // new parts drawn into WorkFrame, not yet into Accumulated
  std::vector<EdgeRect> changed_;  // WorkFrame areas changed since the last presentation
  bool wholeFrameChanged_ = true;  // the first presentation shows everything
  std::vector<EdgeRect> rewritten_;  // parts drawn this frame that the next frame draws over
  std::vector<EdgeRect> stale_;      // where a buffer handed back by a flip differs
  int presentedFrames_ = 0;
};

// Copies `source` of `from` to `destination` of `to`, stretching (nearest
// pixel) when the sizes differ; both rectangles are clipped to their images.
// Both images are 32-bit.
void copyPart(const QImage& from, const EdgeRect& source, QImage& to, const EdgeRect& destination);

}  // namespace trans
