// The static overlays (a 400 × 100 logo with alpha and a two-line caption)
// are blended again on every animation tick: that must cost a small fraction
// of one copy of the frame. Building the caption happens once per slide and
// is shown beside it for scale.
#include "overlay_layers.h"
#include "position_kind.h"
#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cstring>
#include <string>
#include <vector>

namespace {

using slideshow::OverlayLayers;

QSize frameSize(int height) { return height == 2160 ? QSize(3840, 2160) : QSize(1920, 1080); }

// Frames are made and touched once, so page faults stay out of the loops.
QImage& frame(int height) {
  static QImage hd, uhd;
  QImage& image = height == 2160 ? uhd : hd;
  if (image.isNull()) {
    image = QImage(frameSize(height), QImage::Format_RGB32);
    image.fill(0xFF336699u);
  }
  return image;
}

// A logo as a transparent PNG usually is: an opaque middle fading out at the edges.
QImage logo() {
  QImage image(400, 100, QImage::Format_ARGB32);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 400; ++x) {
      const int edge = std::min({x, y, 399 - x, 99 - y});
      image.setPixel(x, y, qRgba(255, 200, 40, std::min(255, edge * 12)));
    }
  }
  return image;
}

slideshow::LabelText caption() {
  slideshow::LabelText label;
  label.text = QStringLiteral("Sunset over the harbour\r\nPhoto: the author, 2024");
  label.fontColour = 0xFFFFFFFFu;
  label.shadow = true;
  label.smoothed = true;
  label.transparent = true;
  label.positionKind = slideshow::kBottomCenter;
  label.x = 0;
  label.y = 40;
  return label;
}

OverlayLayers layers(int height) {
  OverlayLayers built;
  built.setLogo(logo(), {slideshow::kTopRight, 20, 20});
  built.placeLogo(frameSize(height));
  built.buildLabel(caption(), frameSize(height));
  return built;
}

void BM_FrameCopy(benchmark::State& state) {
  const int height = int(state.range(0));
  static QImage source;
  source = QImage(frameSize(height), QImage::Format_RGB32);
  source.fill(0xFF102030u);
  QImage& target = frame(height);
  uchar* destination = target.bits();
  for (auto _ : state) {
    std::memcpy(destination, source.constBits(), size_t(source.sizeInBytes()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameCopy)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawStaticOverlays(benchmark::State& state) {
  const int height = int(state.range(0));
  const OverlayLayers prepared = layers(height);
  QImage& target = frame(height);
  target.bits();  // detach now, not inside the loop
  for (auto _ : state) {
    prepared.drawStaticOverlays(target);
    benchmark::ClobberMemory();
  }
  // The pixels blended per tick: both holders, whatever the frame size.
  state.counters["logo_px"] = double(prepared.logo().Width()) * prepared.logo().Height();
  state.counters["label_px"] = double(prepared.label().Width()) * prepared.label().Height();
}
BENCHMARK(BM_DrawStaticOverlays)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

// Once per slide: measure, render over black and over white, merge.
void BM_BuildLabel(benchmark::State& state) {
  const int height = int(state.range(0));
  OverlayLayers built;
  const slideshow::LabelText label = caption();
  for (auto _ : state) {
    built.buildLabel(label, frameSize(height));
    benchmark::DoNotOptimize(built.label().Bitmap.constBits());
  }
}
BENCHMARK(BM_BuildLabel)->Arg(1080)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts for the caption
  std::vector<RatioGoal> goals;
  for (const int height : {1080, 2160}) {
    const std::string size = height == 2160 ? "3840x2160" : "1920x1080";
    const std::string arg = "/" + std::to_string(height);
    goals.push_back({"logo + two-line label " + size + " / frame memcpy", "BM_DrawStaticOverlays" + arg,
                     "BM_FrameCopy" + arg, 0.25, true});
  }
  goals.push_back({"building the label (once per slide) 1920x1080 / frame memcpy", "BM_BuildLabel/1080",
                   "BM_FrameCopy/1080", 20.0, true});
  return runWithRatios(argc, argv, goals);
}
