// Every effect animates smoothly at 4K on two cores: one frame (begin, draw
// the parts, present into a window-sized bitmap) costs at most a few copies
// of the frame (four; fewer for the fades, zooms and soft-edge wipes). Each
// effect runs on the manual clock at 60 frames per second; the wall time of
// each frame is taken between consecutive presentations and the median
// frame of the run is the figure.
//
// The crossfade is also put on a real window the way the runtime does it:
// from shared memory the X server reads (under an X display, e.g. Xvfb), and
// through Qt's backing store; the shared-memory path's CPU per frame is
// given as a ratio to the backing store's.
#include "bilinear_scale.h"
#include "effect_table.h"
#include "manual_clock.h"
#include "offline_transition.h"
#include "present_rects.h"
#include "random.h"
#include "ratio_report.h"
#include "shared_frame_maker.h"
#include "transition_environment.h"
#include "transition_execute.h"
#include "transition_surface.h"
#include "window_presenter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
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

// The show's window as it paints a transition frame without shared memory:
// the changed parts into Qt's backing store, which Qt then puts to the screen.
class BackingStoreWindow : public QWidget {
 public:
  BackingStoreWindow(int width, int height) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setGeometry(0, 0, width, height);
    show();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((windowHandle() == nullptr || !windowHandle()->isExposed()) && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  void present(const QImage& frame, const QRegion& region) {
    frame_ = &frame;
    repaint(region);
    frame_ = nullptr;
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (frame_ == nullptr) return;
    QPainter painter(this);
    for (const QRect& rect : event->region()) painter.drawImage(rect.topLeft(), *frame_, rect);
  }

 private:
  const QImage* frame_ = nullptr;
};

// The session's shared-memory presenter, or null without one (no X display).
std::shared_ptr<platform::WindowPresenter>& sharedMemory() {
  static std::shared_ptr<platform::WindowPresenter> presenter;
  return presenter;
}

// Puts every frame on the window through one path; the clock moves on by a
// 60 Hz display frame after each.
class WindowPresenterBench : public trans::FramePresenter {
 public:
  WindowPresenterBench(bool shared, BackingStoreWindow& window, std::function<void()> afterFrame)
      : shared_(shared), window_(window), maker_(shell::sharedFrameMaker(sharedMemory())),
        afterFrame_(std::move(afterFrame)) {}

  void presentFrame(const QImage& workFrame, const std::vector<trans::EdgeRect>& changed) override {
    QRegion region;
    for (const trans::EdgeRect& r : changed) region += QRect(r.left, r.top, r.width(), r.height());
    if (shared_) {
      putFailed_ = !sharedMemory()->put(window_.winId(), workFrame.constBits(),
                                        shell::presentRectsOf(region, workFrame.size())) ||
                   putFailed_;
    } else {
      window_.present(workFrame, region);
    }
    afterFrame_();
  }
  QImage frameBuffer(QSize size) override { return shared_ && maker_ ? maker_(size) : QImage(); }
  bool putFailed() const { return putFailed_; }

 private:
  bool shared_;
  BackingStoreWindow& window_;
  std::function<QImage(QSize)> maker_;
  std::function<void()> afterFrame_;
  bool putFailed_ = false;
};

// A crossfade presented on a window of the frame's size; the figure is the
// median frame's CPU time of this process (the drawing and the handing over,
// not the X server's copy, which both paths pay alike).
void presentedCrossfade(benchmark::State& state, FrameSize size, bool shared) {
  if (shared && !sharedMemory()) {
    state.SkipWithError("no shared-memory presenter (no X display with MIT-SHM)");
    return;
  }
  const QImage oldFrame = picture(size, 10);
  const QImage newFrame = picture(size, 200);
  BackingStoreWindow window(size.width, size.height);
  for (auto _ : state) {
    platform::ManualClock clock(1000);
    platform::Random random(1);
    trans::TransitionFlags flags;
    flags.TransitionRunning = true;
    std::vector<double> frames;
    std::clock_t last = std::clock();
    bool first = true;
    double carried = 0;
    WindowPresenterBench presenter(shared, window, [&] {
      const std::clock_t now = std::clock();
      if (!first) frames.push_back(double(now - last) / CLOCKS_PER_SEC);
      first = false;
      last = now;
      carried += 1000.0 / 60;
      const auto whole = static_cast<int64_t>(carried);
      carried -= double(whole);
      clock.advanceMs(whole);
    });
    {
      trans::TransitionSurface surface(newFrame, oldFrame, presenter);
      const trans::TransitionEnvironment environment{clock, [&clock](int ms) { clock.advanceMs(ms); }, flags, random,
                                                     kDurationMs};
      trans::ExecuteTransition(115, surface, environment);
    }
    if (presenter.putFailed()) {
      state.SkipWithError("the X server refused a frame");
      return;
    }
    if (frames.empty()) frames.push_back(0);
    std::nth_element(frames.begin(), frames.begin() + long(frames.size() / 2), frames.end());
    state.SetIterationTime(frames[frames.size() / 2]);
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
  // Under an X display the windows are real ones on it, whatever the
  // benchmark script chose for the other programs.
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    QString reason;
    sharedMemory() = platform::createSharedMemoryPresenter(reason);
    if (!sharedMemory()) std::fprintf(stderr, "no shared-memory presenter: %s\n", qPrintable(reason));
  }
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
  // Putting the crossfade on screen: the shared memory spares the backing
  // store's copy of every changed part.
  for (const FrameSize& size : kSizes) {
    const std::string sharedName = std::string("presented_crossfade/shared_memory/") + size.name;
    const std::string qtName = std::string("presented_crossfade/qt_backing_store/") + size.name;
    // Without an X display with MIT-SHM the ratio says "not run".
    if (sharedMemory()) {
      benchmark::RegisterBenchmark(sharedName.c_str(), presentedCrossfade, size, true)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(3);
    }
    benchmark::RegisterBenchmark(qtName.c_str(), presentedCrossfade, size, false)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    goals.push_back({std::string("crossfade on a window ") + size.name + ", shared memory / backing store", sharedName,
                     qtName, 0.6, true});
  }
  return runWithRatios(argc, argv, goals, 5);
}
