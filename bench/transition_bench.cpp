// Every effect animates smoothly at 4K on two cores: one frame (begin, draw
// the parts, present into a window-sized bitmap) costs at most a few copies
// of the frame (four; fewer for the fades, zooms and soft-edge wipes). Each
// effect runs on the manual clock at 60 frames per second; the wall time of
// each frame is taken between consecutive presentations and the median
// frame of the run is the figure.
#include "bilinear_scale.h"
#include "effect_table.h"
#include "offline_transition.h"
#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kDurationMs = 1000;

struct FrameSize {
  const char* name;
  int width;
  int height;
};
constexpr FrameSize kSizes[] = {{"1920x1080", 1920, 1080}, {"3840x2160", 3840, 2160}};

QImage picture(const FrameSize& size, int salt) {
  QImage image(size.width, size.height, QImage::Format_RGB32);
  for (int y = 0; y < size.height; ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < size.width; ++x) line[x] = 0xFF000000u | quint32((x + salt) & 255) << 16 | quint32(y & 255) << 8;
  }
  return image;
}

void frameCopy(benchmark::State& state, FrameSize size) {
  const QImage source = picture(size, 1);
  QImage target = picture(size, 2);
  for (auto _ : state) {
    std::memcpy(target.bits(), source.constBits(), size_t(source.sizeInBytes()));
    benchmark::ClobberMemory();
  }
}

void effectFrame(benchmark::State& state, FrameSize size, int effect) {
  const QImage oldFrame = picture(size, 10);
  const QImage newFrame = picture(size, 200);
  for (auto _ : state) {
    trans::OfflineTransition transition(oldFrame, newFrame, {effect, kDurationMs, 60, 1});
    std::vector<double> frames;
    auto last = std::chrono::steady_clock::now();
    bool first = true;
    transition.run([&](int64_t, const QImage&, trans::TransitionFlags&) {
      const auto now = std::chrono::steady_clock::now();
      if (!first) frames.push_back(std::chrono::duration<double>(now - last).count());
      first = false;
      last = now;
    });
    if (frames.empty()) frames.push_back(0);
    std::nth_element(frames.begin(), frames.begin() + long(frames.size() / 2), frames.end());
    state.SetIterationTime(frames[frames.size() / 2]);
  }
}

// One zoom piece's stretch at half time, alone: the whole new frame into a
// rectangle half its size across, down or both, drawn in place.
struct StretchKind {
  const char* name;
  bool across, down;
};
constexpr StretchKind kStretches[] = {{"both", true, true}, {"across", true, false}, {"down", false, true}};

enum class Stretcher { Separable, SeparableReference, Affine };
constexpr const char* kStretcherNames[] = {"separable", "separable_reference", "affine"};

void zoomStretch(benchmark::State& state, FrameSize size, StretchKind kind, Stretcher stretcher) {
  const QImage newFrame = picture(size, 200);
  QImage target = picture(size, 10);
  const int w = kind.across ? size.width / 2 : size.width, h = kind.down ? size.height / 2 : size.height;
  const QTransform transform = QTransform::fromScale(double(w) / size.width, double(h) / size.height);
  const QRect clip(0, 0, w, h);
  slideshow::BilinearScale scaler;
  slideshow::BilinearAffine affine;
  if (stretcher == Stretcher::Affine) {
    affine.setPicture(newFrame, slideshow::BilinearAffine::Edge::Repeated);
  } else {
    scaler.setPath(stretcher == Stretcher::Separable ? slideshow::BilinearScale::Path::Automatic
                                                     : slideshow::BilinearScale::Path::Reference);
    scaler.setPicture(newFrame);
  }
  for (auto _ : state) {
    if (stretcher == Stretcher::Affine) {
      affine.drawInPlace(target, transform, clip);
    } else {
      scaler.drawInPlace(target, transform, clip);
    }
    benchmark::ClobberMemory();
  }
}

// The crossfade is the effect viewers ask for most: it must be the
// smoothest. A soft-edge wipe only redraws its band and strip.
double frameCopiesAllowed(const char* family) {
  if (std::strcmp(family, "Fade") == 0) return 2.5;
  if (std::strcmp(family, "Zooms") == 0) return 3.0;
  if (std::strcmp(family, "FadeUnfold") == 0) return 2.0;
  return 4.0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<RatioGoal> goals;
  for (const FrameSize& size : kSizes) {
    const std::string copyName = std::string("frame_copy/") + size.name;
    benchmark::RegisterBenchmark(copyName.c_str(), frameCopy, size)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const trans::EffectEntry& entry : trans::effectTable()) {
      const int effect = entry.number;
      const std::string name = "effect_frame/" + std::to_string(effect) + "/" + size.name;
      benchmark::RegisterBenchmark(name.c_str(), effectFrame, size, effect)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(3);
      goals.push_back({std::to_string(effect) + " " + trans::effectName(effect).toStdString() + " " + size.name,
                       name, copyName, frameCopiesAllowed(entry.family), true});
    }
  }
  // The separable stretch is what keeps the zooms within their frame copies:
  // alone it may take what a zoom frame leaves after showing the changed
  // half of the frame. The general affine kernel's lines are for comparison.
  for (const FrameSize& size : kSizes) {
    const std::string copyName = std::string("frame_copy/") + size.name;
    for (const StretchKind& kind : kStretches) {
      for (const Stretcher stretcher : {Stretcher::Separable, Stretcher::SeparableReference, Stretcher::Affine}) {
        const std::string name = std::string("zoom_stretch/") + kind.name + "/" +
                                 kStretcherNames[int(stretcher)] + "/" + size.name;
        benchmark::RegisterBenchmark(name.c_str(), zoomStretch, size, kind, stretcher)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        if (stretcher == Stretcher::Separable) {
          goals.push_back({std::string("zoom stretch halved ") + kind.name + " " + size.name + " / frame memcpy",
                           name, copyName, 2.5, true});
        }
      }
    }
  }
  return runWithRatios(argc, argv, goals, 5);
}
