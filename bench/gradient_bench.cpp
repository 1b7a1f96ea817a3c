// Filling a 4K screen background with any gradient kind costs no more than a
// few copies of the frame: each pixel is written once, rows are spans or
// copies of a prepared row.
#include "gradient_fill.h"
#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kKinds[] = {0, 1, 2, 3, 4, 5, 10, 12};

// The frames are made and touched once, so page faults stay out of the loops.
QImage& target() {
  static QImage image = [] {
    QImage made(kWidth, kHeight, QImage::Format_RGB32);
    made.fill(0xFF000000u);
    return made;
  }();
  return image;
}

void BM_FrameCopy(benchmark::State& state) {
  static const QImage source = [] {
    QImage made(kWidth, kHeight, QImage::Format_RGB32);
    made.fill(0xFF336699u);
    return made;
  }();
  QImage& frame = target();
  uchar* destination = frame.bits();
  for (auto _ : state) {
    std::memcpy(destination, source.constBits(), size_t(source.sizeInBytes()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * source.sizeInBytes());
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GradientFill(benchmark::State& state) {
  QImage& frame = target();
  frame.bits();  // detach now, not inside the loop
  const int kind = int(state.range(0));
  for (auto _ : state) {
    slideshow::fillGradient(frame, kind, qRgb(20, 40, 160), qRgb(250, 220, 40));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * frame.sizeInBytes());
}
BENCHMARK(BM_GradientFill)->DenseRange(0, 5)->Arg(10)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<RatioGoal> goals;
  for (const int kind : kKinds) {
    goals.push_back({"gradient kind " + std::to_string(kind) + " 3840x2160 / frame memcpy",
                     "BM_GradientFill/" + std::to_string(kind), "BM_FrameCopy", 3.0, true});
  }
  return runWithRatios(argc, argv, goals);
}
