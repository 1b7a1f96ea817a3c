// One still-picture tick of a slide with zoom, pan and tilt: the screen's
// background and the picture, scaled, moved and turned with bilinear
// filtering, written into the screen's buffer. Goal: at most 6 copies of the
// frame at 1080p and at 4K. Beside it, for comparison, the same drawing with
// the AVX2 path, on one thread, with the reference path and with QPainter on
// a premultiplied picture.
#include "ratio_report.h"
#include "random.h"
#include "slow_motion.h"
#include "still_picture_tick.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace slideshow;

struct Scene {
  QImage background;  // gifbackg
  QImage imageFrame;  // the picture filling the screen, with its clear edge for tilt
  QImage buffer;
  QImage source;      // a frame for the memcpy baseline
  SlowMotion motion{SlowMotion::Settings{true, true}};
};

// A picture filling the whole screen (the most pixels to filter), half-way
// through a 6 s slide, turned by a few degrees. Frames are made and touched
// once, so page faults stay out of the loops.
Scene& scene(int height) {
  static std::map<int, Scene> scenes;
  auto [it, made] = scenes.try_emplace(height);
  Scene& s = it->second;
  if (!made) return s;
  const int width = height * 16 / 9;
  s.background = QImage(width, height, QImage::Format_RGB32);
  s.background.fill(0xFF203040u);
  s.buffer = s.background.copy();
  s.buffer.bits();
  s.source = s.background.copy();
  const QRect S(0, 0, width, height);
  s.imageFrame = QImage(S.width() + 2, S.height() + 2, QImage::Format_ARGB32_Premultiplied);
  s.imageFrame.fill(0);
  QPainter painter(&s.imageFrame);
  QLinearGradient gradient(0, 0, S.width(), S.height());
  gradient.setColorAt(0, Qt::darkGreen);
  gradient.setColorAt(0.5, Qt::yellow);
  gradient.setColorAt(1, Qt::darkBlue);
  painter.fillRect(QRect(1, 1, S.width(), S.height()), gradient);
  painter.end();
  for (uint32_t seed = 1;; ++seed) {
    platform::Random random(seed);
    s.motion.start(S, height, random, 0);
    if (s.motion.targetAngle() != 0) break;
  }
  s.motion.advance(3000, 6000);
  return s;
}

void BM_FrameCopy(benchmark::State& state) {
  Scene& s = scene(int(state.range(0)));
  uchar* destination = s.buffer.bits();
  for (auto _ : state) {
    std::memcpy(destination, s.source.constBits(), size_t(s.source.sizeInBytes()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameCopy)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

void tick(benchmark::State& state, BilinearAffine::Path path, int threads) {
  Scene& s = scene(int(state.range(0)));
  StillPictureTick still;
  still.setThreads(threads);
  still.kernel().setPath(path);
  still.setImageFrame(s.imageFrame);
  for (auto _ : state) {
    still.draw(s.buffer, s.background, s.imageFrame, s.motion);
    benchmark::ClobberMemory();
  }
}

void BM_StillTick(benchmark::State& state) { tick(state, BilinearAffine::Path::Automatic, 2); }
BENCHMARK(BM_StillTick)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StillTickAvx2(benchmark::State& state) { tick(state, BilinearAffine::Path::Avx2, 2); }
BENCHMARK(BM_StillTickAvx2)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StillTickOneThread(benchmark::State& state) { tick(state, BilinearAffine::Path::Automatic, 1); }
BENCHMARK(BM_StillTickOneThread)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StillTickReference(benchmark::State& state) { tick(state, BilinearAffine::Path::Reference, 1); }
BENCHMARK(BM_StillTickReference)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame with QPainter: the background copied, the picture drawn
// through the transformation with smooth filtering (Qt shares the rows out
// over its own threads).
void BM_QPainterTick(benchmark::State& state) {
  Scene& s = scene(int(state.range(0)));
  const QTransform transform = s.motion.transform(s.imageFrame.size());
  for (auto _ : state) {
    std::memcpy(s.buffer.bits(), s.background.constBits(), size_t(s.background.sizeInBytes()));
    QPainter painter(&s.buffer);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(transform);
    painter.drawImage(0, 0, s.imageFrame);
    painter.end();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_QPainterTick)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // QPainter's gradients and images
  std::vector<RatioGoal> goals;
  for (const char* size : {"1080", "2160"}) {
    const std::string copy = std::string("BM_FrameCopy/") + size;
    goals.push_back({std::string("still tick, zoom+pan+tilt, ") + size + "p / frame memcpy",
                     std::string("BM_StillTick/") + size, copy, 6.0, true});
    // For comparison only (no limit).
    goals.push_back({std::string("  AVX2 path ") + size + "p / frame memcpy",
                     std::string("BM_StillTickAvx2/") + size, copy, 0, false});
    goals.push_back({std::string("  one thread ") + size + "p / frame memcpy",
                     std::string("BM_StillTickOneThread/") + size, copy, 0, false});
    goals.push_back({std::string("  reference path, one thread ") + size + "p / frame memcpy",
                     std::string("BM_StillTickReference/") + size, copy, 0, false});
    goals.push_back({std::string("  QPainter (its own threads) ") + size + "p / frame memcpy",
                     std::string("BM_QPainterTick/") + size, copy, 0, false});
  }
  return runWithRatios(argc, argv, goals);
}
