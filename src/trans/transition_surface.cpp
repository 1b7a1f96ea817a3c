#include "transition_surface.h"

#include <QPainter>

#include <algorithm>

#include <cstring>

namespace trans {

namespace {

// Four bytes per pixel: the row copies, the `* 4` offsets and the quint32 access below all depend
// on this.
constexpr QImage::Format kFrameFormat = QImage::Format_RGB32;

// A frame of `size` in the transition's pixel format, holding `picture` at
// (0, 0) (black where the picture does not reach).
QImage frameOf(const QImage& picture, QSize size) {
  // Shared, not copied: neither frame is written during the transition, and
  // a writer on either side gets its own copy first.
  if (picture.size() == size && picture.format() == kFrameFormat) return picture;
  if (picture.size() == size &&
      (picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied)) {
    QImage copy = picture.copy();
    // The frames are opaque; reinterpreting keeps the bytes and skips a blend.
    copy.reinterpretAsFormat(kFrameFormat);
    return copy;
  }
  // Any other picture is painted onto black at its own size, so a larger one is cropped. An
  // 800x600 picture in a 1000x700 frame leaves 200 black columns on the right and 100 black rows
  // below; a null picture gives a black frame.
  QImage frame(size, kFrameFormat);
  frame.fill(Qt::black);
  if (!picture.isNull()) {
    QPainter painter(&frame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, picture);
  }
  return frame;
}

// Clockwise from the top left, the order in which the source rectangle's corners are matched to
// the quad.
slideshow::HardwareCanvas::Corners cornersOf(const EdgeRect& r) {
  return {QPointF(r.left, r.top), QPointF(r.right, r.top), QPointF(r.right, r.bottom), QPointF(r.left, r.bottom)};
}

slideshow::HardwareCanvas::Corners cornersOf(const EdgeRectF& r) {
  return {QPointF(r.left, r.top), QPointF(r.right, r.top), QPointF(r.right, r.bottom), QPointF(r.left, r.bottom)};
}

// The hardware draws' source rectangles, in the pixels of the texture or
// render target they read.
QRectF sourceOf(const EdgeRect& r) { return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)); }
QRectF sourceOf(const EdgeRectF& r) { return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)); }

constexpr slideshow::HardwareCanvas::CornerColours kOpaqueWhite = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

void copySameSize(const QImage& from, EdgeRect source, QImage& to, EdgeRect destination) {
  const int dx = destination.left - source.left;
  const int dy = destination.top - source.top;
  source = source.clippedTo(from.width(), from.height());
  destination = {source.left + dx, source.top + dy, source.right + dx, source.bottom + dy};
  destination = destination.clippedTo(to.width(), to.height());
  if (destination.isEmpty()) return;
  const size_t rowBytes = static_cast<size_t>(destination.width()) * 4;
  // Rows by stride: a scanLine call per row checks for sharing each time.
  const uchar* in = from.constBits() + from.bytesPerLine() * (destination.top - dy) +
                    static_cast<size_t>(destination.left - dx) * 4;
  uchar* out = to.bits() + to.bytesPerLine() * destination.top + static_cast<size_t>(destination.left) * 4;
  for (int y = destination.top; y < destination.bottom; ++y) {
    std::memcpy(out, in, rowBytes);
    in += from.bytesPerLine();
    out += to.bytesPerLine();
  }
}

void copyStretched(const QImage& from, const EdgeRect& source, QImage& to, const EdgeRect& destination) {
  const EdgeRect available = source.clippedTo(from.width(), from.height());
  const EdgeRect target = destination.clippedTo(to.width(), to.height());
  if (available.isEmpty() || target.isEmpty()) return;
  const int64_t sw = source.width();
  const int64_t sh = source.height();
  const int64_t dw = destination.width();
  const int64_t dh = destination.height();
  std::vector<int> columns(static_cast<size_t>(target.width()));
  for (int x = target.left; x < target.right; ++x) {
    const int sx = source.left + static_cast<int>((x - destination.left) * sw / dw);
    columns[static_cast<size_t>(x - target.left)] = std::clamp(sx, available.left, available.right - 1);
  }
  const uchar* fromBits = from.constBits();
  uchar* toBits = to.bits();
  for (int y = target.top; y < target.bottom; ++y) {
    const int sy = std::clamp(source.top + static_cast<int>((y - destination.top) * sh / dh), available.top,
                              available.bottom - 1);
    const auto* in = reinterpret_cast<const quint32*>(fromBits + from.bytesPerLine() * sy);
    auto* out = reinterpret_cast<quint32*>(toBits + to.bytesPerLine() * y) + target.left;
    if (sw == 1) {
      std::fill(out, out + target.width(), in[columns[0]]);  // a smeared line
    } else {
      for (size_t i = 0; i < columns.size(); ++i) out[i] = in[columns[i]];
    }
  }
}

// Removes the rectangles that lie inside another one of the list: a part
// restored and drawn again in the same frame (a piece passing over the old
// frame) is shown once, not twice.
void dropCoveredRects(std::vector<EdgeRect>& rects) {
  // Compares each rectangle with all the others. A covered one is emptied in place, which keeps
  // the indices valid, and an emptied one no longer counts as a cover. {2,2,5,5} goes when
  // {0,0,10,10} is listed; rectangles that only partly overlap both stay.
  for (size_t i = 0; i < rects.size(); ++i) {
    const EdgeRect r = rects[i];
    for (size_t j = 0; j < rects.size(); ++j) {
      const EdgeRect& o = rects[j];
      if (j == i || o.isEmpty() || o.left > r.left || o.top > r.top || o.right < r.right || o.bottom < r.bottom) {
        continue;
      }
      if (o != r || j < i) {  // of two equal rectangles the first stays
        rects[i] = EdgeRect{};
        break;
      }
    }
  }
  std::erase_if(rects, [](const EdgeRect& r) { return r.isEmpty(); });
}

}  // namespace

void copyPart(const QImage& from, const EdgeRect& source, QImage& to, const EdgeRect& destination) {
  // Empty rectangles end here, before copyStretched divides by the destination's size.
  if (source.isEmpty() || destination.isEmpty() || from.isNull() || to.isNull()) return;
  if (source.width() == destination.width() && source.height() == destination.height()) {
    copySameSize(from, source, to, destination);
  } else {
    copyStretched(from, source, to, destination);
  }
}

TransitionSurface::TransitionSurface(const QImage& newFrame, const QImage& oldFrame, FramePresenter& presenter,
                                     slideshow::TDXRecord* hardware)
    : presenter_(presenter) {
  if (hardware != nullptr && hardware->Usable && hardware->canvas) hardware_ = hardware;
  FrameWidth = newFrame.width();
  FrameHeight = newFrame.height();
  const QSize size(FrameWidth, FrameHeight);
  NewFrame = frameOf(newFrame, size);
  OldFrame = frameOf(oldFrame, size);
  // The presenter's own buffer when it has one: the frames then reach the
  // screen without a copy.
  WorkFrame = presenter.frameBuffer(size);
  if (WorkFrame.size() == size && WorkFrame.format() == kFrameFormat &&
      WorkFrame.bytesPerLine() == OldFrame.bytesPerLine()) {
    std::memcpy(WorkFrame.bits(), OldFrame.constBits(), static_cast<size_t>(OldFrame.sizeInBytes()));
  } else {
    WorkFrame = OldFrame.copy();
  }
  // Shared until the first kept part is written into it: a crossfade, for
  // one, never writes it and never pays for its copy.
  Accumulated = OldFrame;
  if (hardware_ != nullptr) {
    // The new frame becomes one opaque texture; Target2 keeps the screen as it is.
    QImage opaque = NewFrame.convertToFormat(QImage::Format_ARGB32);
    hardware_->canvas->addOrReplaceTexture(QStringLiteral("trans_imagenew"), opaque);
    newTexture_ = hardware_->canvas->indexOfTexture(QStringLiteral("trans_imagenew"));
    const EdgeRect screen{0, 0, FrameWidth, FrameHeight};
    hardware_->canvas->renderToTarget(hardware_->Target2, [this, screen] {
      hardware_->canvas->drawRenderTarget(hardware_->Target1, sourceOf(screen), cornersOf(screen));
    });
  }
}

QImage& TransitionSurface::scratch() {
  // Cleared only when it is made; later calls return what earlier frames left in it.
  if (Scratch.isNull()) {
    Scratch = QImage(FrameWidth, FrameHeight, kFrameFormat);
    Scratch.fill(0);
  }
  return Scratch;
}

void TransitionSurface::markChanged(const EdgeRect& rect, bool restoreLater) {
  const EdgeRect clipped = rect.clippedTo(FrameWidth, FrameHeight);
  if (clipped.isEmpty()) return;
  // When the whole frame will be shown the single rectangle adds nothing, but the restore entry is
  // still needed to repair the pixels.
  if (!wholeFrameChanged_) changed_.push_back(clipped);
  if (restoreLater) restore_.push_back(clipped);
}

bool TransitionSurface::BeginFrame(bool blackBackground) {
  if (hardware_ != nullptr) {
    try {
      hardware_->canvas->beginScene();
      if (!blackBackground) {
        const EdgeRect screen{0, 0, FrameWidth, FrameHeight};
        hardware_->canvas->drawRenderTarget(hardware_->Target1, sourceOf(screen), cornersOf(screen));
      }
      return true;
    } catch (...) {
      return false;
    }
  }
  for (const EdgeRect& rect : restore_) {
    // Accumulated must first receive the kept parts under this area, or the restore would bring
    // back older pixels. If a new part covers x 0..100 and a passing piece covered 50..80, the new
    // part is copied in before 50..80 is restored.
    applyKeptParts(rect);
    copySameSize(Accumulated, rect, WorkFrame, rect);
    // The repair itself alters visible pixels, so it has to be presented too.
    if (!wholeFrameChanged_) changed_.push_back(rect);
  }
  restore_.clear();
  return true;
}

void TransitionSurface::DrawNewPart() {
  if (hardware_ != nullptr) {
    try {
      const auto corners = UseFloatRects ? cornersOf(DstRectF) : cornersOf(DstRect);
      const QRectF source = UseFloatRects ? sourceOf(SrcRectF) : sourceOf(SrcRect);
      hardware_->canvas->drawTexturedQuad(newTexture_, source, corners, kOpaqueWhite, false);
      // The queue holds the integer rectangles even when the quad above used the float ones, so a
      // runner using floats must set both pairs.
      PersistQueue.push_back({SrcRect, DstRect, 0});
    } catch (...) {
    }
    return;
  }
  copyPart(NewFrame, SrcRect, WorkFrame, DstRect);
  // Only noted for Accumulated, not copied yet. No restore is asked for, since WorkFrame already
  // shows what Accumulated will hold.
  keptParts_.push_back({SrcRect, DstRect});
  markChanged(DstRect, false);
}

void TransitionSurface::applyKeptParts(const EdgeRect& area) {
  size_t through = 0;  // one past the last part that meets the area
  for (size_t i = 0; i < keptParts_.size(); ++i) {
    const EdgeRect& d = keptParts_[i].destination;
    if (d.left < area.right && area.left < d.right && d.top < area.bottom && area.top < d.bottom) through = i + 1;
  }
  // Everything up to the last part that meets the area is copied, because later parts may overlap
  // earlier ones and the order decides which shows. If only the second of three parts meets it,
  // the first two are copied and the third stays queued.
  for (size_t i = 0; i < through; ++i) copyPart(NewFrame, keptParts_[i].source, Accumulated, keptParts_[i].destination);
  keptParts_.erase(keptParts_.begin(), keptParts_.begin() + static_cast<std::ptrdiff_t>(through));
}

const QImage& TransitionSurface::accumulated() {
  // Parts lying wholly outside the frame may stay queued, which does not affect the result.
  applyKeptParts(EdgeRect{0, 0, FrameWidth, FrameHeight});
  return Accumulated;
}

void TransitionSurface::DrawOldPart() {
  if (hardware_ != nullptr) {
    try {
      hardware_->canvas->drawRenderTarget(hardware_->Target2, UseFloatRects ? sourceOf(SrcRectF) : sourceOf(SrcRect),
                                          UseFloatRects ? cornersOf(DstRectF) : cornersOf(DstRect));
    } catch (...) {
    }
    return;
  }
  copyPart(OldFrame, SrcRect, WorkFrame, DstRect);
  // The piece is only passing, so the next BeginFrame puts back what was under it.
  markChanged(DstRect, true);
}

void TransitionSurface::DrawScratchPart(bool keep) {
  if (hardware_ != nullptr) {
    try {
      hardware_->canvas->drawRenderTarget(hardware_->Target3, sourceOf(SrcRect), cornersOf(DstRect));
      // Target3 is read again when the queue is replayed in PresentFrame, so its content must stay
      // as drawn until then.
      if (keep) PersistQueue.push_back({SrcRect, DstRect, 1});
    } catch (...) {
    }
    return;
  }
  copyPart(scratch(), SrcRect, WorkFrame, DstRect);
  markChanged(DstRect, true);
}

void TransitionSurface::DrewWorkFramePart(const EdgeRect& rect, bool rewrittenEachFrame) {
  if (hardware_ != nullptr) return;
  markChanged(rect, !rewrittenEachFrame);
  if (rewrittenEachFrame) rewritten_.push_back(rect.clippedTo(FrameWidth, FrameHeight));
}

bool TransitionSurface::FrameShows() const { return hardware_ != nullptr || presenter_.showsFrameNow(); }

bool TransitionSurface::FrameShowsWithin(int ms) const {
  return hardware_ != nullptr || presenter_.showsFrameWithin(ms);
}

void TransitionSurface::FlushHeldFrame() {
  try {
    presenter_.flush();
  } catch (...) {
  }
}

void TransitionSurface::PresentFrame() {
  try {
    if (OnFrame) {
      OnFrame(WorkFrame);
      // The overlays may have drawn anywhere: restore and show everything.
      wholeFrameChanged_ = true;
      restore_.assign(1, EdgeRect{0, 0, FrameWidth, FrameHeight});
    }
    if (hardware_ != nullptr) {
      hardware_->canvas->present();
      FlushPersistQueue();
    } else if (!rewritten_.empty() && !OnFrame && adoptRewrittenFrame()) {
      // The presenter took the frame; WorkFrame is its former buffer.
    } else {
      if (wholeFrameChanged_) {
        presenter_.presentFrame(WorkFrame, {EdgeRect{0, 0, FrameWidth, FrameHeight}});
      } else {
        // changed_ keeps its capacity from frame to frame: no allocation per frame.
        dropCoveredRects(changed_);
        presenter_.presentFrame(WorkFrame, changed_);
      }
    }
  } catch (...) {
  }
  changed_.clear();
  wholeFrameChanged_ = OnFrame != nullptr;
  rewritten_.clear();
  ++presentedFrames_;
}

// A frame whose runner redraws its parts every frame (a fade, a zoom) need
// not be copied to the screen: the presenter may take it by a flip. The
// buffer handed back differs from the frame taken where `stale` says; what
// of that the next frame redraws anyway is left as it is, the rest comes
// back from what persists.
bool TransitionSurface::adoptRewrittenFrame() {
  const EdgeRect whole{0, 0, FrameWidth, FrameHeight};
  if (wholeFrameChanged_) {
    changed_.assign(1, whole);
  } else {
    dropCoveredRects(changed_);
  }
  stale_.clear();
  if (!presenter_.adoptFrame(WorkFrame, changed_, stale_)) return false;
  if (WorkFrame.size() != QSize(FrameWidth, FrameHeight) || WorkFrame.format() != kFrameFormat) {
    WorkFrame = QImage(FrameWidth, FrameHeight, kFrameFormat);
    stale_.assign(1, whole);
  }
  const auto redrawn = [this](const EdgeRect& rect) {
    return std::any_of(rewritten_.begin(), rewritten_.end(), [&rect](const EdgeRect& r) {
      return r.left <= rect.left && r.top <= rect.top && r.right >= rect.right && r.bottom >= rect.bottom;
    });
  };
  for (const EdgeRect& rect : stale_) {
    const EdgeRect clipped = rect.clippedTo(FrameWidth, FrameHeight);
    if (!clipped.isEmpty() && !redrawn(clipped)) restore_.push_back(clipped);
  }
  std::erase_if(restore_, redrawn);
  return true;
}

void TransitionSurface::FlushPersistQueue() {
  if (PersistQueue.empty()) return;
  hardware_->canvas->renderToTarget(hardware_->Target1, [this] {
    // Replayed in drawing order, so later parts cover earlier ones as they did on the screen.
    for (const PersistEntry& entry : PersistQueue) {
      if (entry.kind == 0) {
        hardware_->canvas->drawTexturedQuad(newTexture_, sourceOf(entry.source), cornersOf(entry.destination),
                                            kOpaqueWhite, false);
      } else {
        hardware_->canvas->drawRenderTarget(hardware_->Target3, sourceOf(entry.source), cornersOf(entry.destination));
      }
    }
  });
  PersistQueue.clear();
}

void TransitionSurface::BeginMask() {
  if (hardware_ == nullptr) return;  // the software runners draw their shapes into Scratch
  try {
    hardware_->canvas->beginMask();
  } catch (...) {
  }
}

void TransitionSurface::EndMask(int alpha) {
  if (hardware_ == nullptr) return;
  try {
    // Alpha goes into the top byte over white: 128 gives 0x80FFFFFF, and 300 is clamped to 255.
    const quint32 colour = (static_cast<quint32>(std::clamp(alpha, 0, 255)) << 24) | 0x00FFFFFFu;
    const EdgeRect screen{0, 0, FrameWidth, FrameHeight};
    // The new picture is drawn before endMask, while the runner's shape still limits where it
    // shows.
    hardware_->canvas->drawTexturedQuad(newTexture_, sourceOf(screen), cornersOf(screen),
                                        {colour, colour, colour, colour}, true);
    hardware_->canvas->endMask();
  } catch (...) {
  }
}

void TransitionSurface::DrawMaskQuad(const slideshow::HardwareCanvas::Corners& corners) {
  if (hardware_ == nullptr) return;
  try {
    // The new picture lies on the screen one to one: the quad reads what lies under it.
    qreal left = corners[0].x(), top = corners[0].y(), right = left, bottom = top;
    // Finds the box around the corners: (10,10), (30,10), (20,40), (20,40) read the new picture
    // from (10,10) to (30,40).
    for (const QPointF& corner : corners) {
      left = std::min(left, corner.x());
      right = std::max(right, corner.x());
      top = std::min(top, corner.y());
      bottom = std::max(bottom, corner.y());
    }
    const QRectF source(QPointF(left, top), QPointF(right, bottom));
    hardware_->canvas->drawTexturedQuad(newTexture_, source, corners, kOpaqueWhite, false);
  } catch (...) {
  }
}

void TransitionSurface::RevealNewSpans(const std::vector<RowSpan>& spans, const EdgeRect& bounds) {
  if (hardware_ != nullptr || spans.empty()) return;
  // The four bitmaps share one size and format (see the constructor).
  const uchar* from = NewFrame.constBits();
  uchar* scratch = this->scratch().bits();
  uchar* work = WorkFrame.bits();
  applyKeptParts(bounds);  // the spans go over the parts kept before them
  // Fetched after applyKeptParts, which writes to Accumulated itself.
  uchar* kept = Accumulated.bits();
  const auto stride = static_cast<size_t>(NewFrame.bytesPerLine());
  for (const RowSpan& span : spans) {
    if (span.y < 0 || span.y >= FrameHeight) continue;
    const int left = std::max(span.left, 0);
    const int right = std::min(span.right, FrameWidth);
    if (left >= right) continue;
    // One byte offset serves all four bitmaps: row 2, column 5 with a stride of 400 is 2 * 400 + 5
    // * 4 = 820.
    const size_t offset = static_cast<size_t>(span.y) * stride + static_cast<size_t>(left) * 4;
    const size_t bytes = static_cast<size_t>(right - left) * 4;
    std::memcpy(scratch + offset, from + offset, bytes);
    std::memcpy(work + offset, from + offset, bytes);
    std::memcpy(kept + offset, from + offset, bytes);
  }
  // The spans are in both WorkFrame and Accumulated, so nothing needs restoring. Pixels outside
  // `bounds` would not be reported as changed, so it must enclose every span.
  markChanged(bounds, false);
}

}  // namespace trans
