#include "blend_pacer.h"
#include "fold_fade.h"
#include "frame_blend.h"
#include "runners.h"
#include "smooth_fold.h"

namespace trans {

namespace {

constexpr int kFrameDelayMs = 2;

// The band over the old frame, straight into the frame being built (not
// kept: the next frame restores what lies under it, so it leaves no trace).
void drawBand(TransitionSurface& surface, const TFoldFade& band) {
  const EdgeRect& to = band.DstRect;
  if (to.isEmpty()) return;
  // Rows by stride: a scanLine call per row checks for sharing each time.
  const uchar* bandBits = band.Band.constBits();
  const uchar* oldBits = surface.OldFrame.constBits();
  uchar* workBits = surface.WorkFrame.bits();
  const qsizetype bandStride = band.Band.bytesPerLine();
  const qsizetype stride = surface.WorkFrame.bytesPerLine();
  for (int y = to.top; y < to.bottom; ++y) {
    const auto* over =
        reinterpret_cast<const quint32*>(bandBits + bandStride * (band.LocalRect.top + y - to.top)) + band.LocalRect.left;
    const auto* under = reinterpret_cast<const quint32*>(oldBits + stride * y) + to.left;
    auto* out = reinterpret_cast<quint32*>(workBits + stride * y) + to.left;
    blendRowByAlpha(over, under, out, to.width());
  }
  surface.DrewWorkFramePart(to);
}

}  // namespace

// A plain wipe led by a band a tenth of the frame wide in which the new
// frame fades into the old one. Strip and band move at the same speed; the
// band lies just ahead of the wipe edge.
void RunFadeUnfold(TransitionSurface& surface, const TransitionEnvironment& environment, int variant) {
  if (variant < 1 || variant > 4) return;
  const int W = surface.FrameWidth;
  const int H = surface.FrameHeight;
  const int D = environment.durationMs();
  // A tenth of the frame, rounded up (in integers: 0.1 × W in floating
  // point rounds up one too far for some widths).
  const int bw = (W + 9) / 10;
  const int bh = (H + 9) / 10;
  const int64_t now = environment.now();
  TSmoothFold strip;
  TFoldFade band;
  switch (variant) {
    case 1:  // "Fade Unfold From Left"
      strip.Init(-bw, 0, false, W, H, H, 0, 0, W + bw, D, now);
      band.Init(-bw, 0, 1, surface.OldFrame, surface.NewFrame, 0, W + bw, D, H, bw, now);
      break;
    case 2:  // "Fade Unfold From Right"
      strip.Init(W + bw, 0, false, W, H, H, 0, 0, 0, D, now);
      band.Init(W, 0, 2, surface.OldFrame, surface.NewFrame, 0, -bw, D, H, bw, now);
      break;
    case 3:  // "Fade Unfold From Up"
      strip.Init(0, -bh, false, W, H, 0, W, H + bh, 0, D, now);
      band.Init(0, -bh, 3, surface.OldFrame, surface.NewFrame, H + bh, 0, D, bh, W, now);
      break;
    default:  // "Fade Unfold From Bottom"
      strip.Init(0, H + bh, false, W, H, 0, W, 0, 0, D, now);
      band.Init(0, H, 4, surface.OldFrame, surface.NewFrame, -bh, 0, D, bh, W, now);
      break;
  }
  // Each frame draws the band anew (a tenth of the frame blended): one the
  // screen would not show is not drawn. The strip sweeps from where it was
  // last drawn, so nothing of it is lost.
  BlendPacer pacer(environment);
  for (;;) {
    const int64_t t = environment.now();
    if (t < strip.EndTime && !pacer.drawNow(surface)) {
      if (environment.stopRequested()) break;
      environment.sleep(kFrameDelayMs);
      continue;
    }
    pacer.frameBegins();
    surface.BeginFrame();
    band.Step(t, &environment.random);
    // The hardware path has no primitive for a quad with alpha per corner
    // yet: it shows the plain wipe.
    if (!surface.hardwarePath()) drawBand(surface, band);
    const bool running = strip.Step(t);
    surface.SrcRect = strip.SrcRect;
    surface.DstRect = strip.DstRect;
    surface.DrawNewPart();
    if (!running) break;
    surface.PresentFrame();
    pacer.frameEnds();
    if (environment.stopRequested()) break;
    environment.sleep(kFrameDelayMs);
  }
}

}  // namespace trans
